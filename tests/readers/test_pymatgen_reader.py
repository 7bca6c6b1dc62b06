"""pymatgen's Gaussian input reader reads the first job of every job file the
same way it is printed: atoms, element order, charge, multiplicity,
coordinates and the link-0 lines."""

import pytest
from pymatgen.io.gaussian import GaussianInput

import jobs

CASES = jobs.all_cases()


@pytest.mark.parametrize("deck", [c[1] for c in CASES], ids=[c[0] for c in CASES])
def test_pymatgen_reads_the_first_job_as_printed(deck):
    result = jobs.run(deck)
    assert result.status == 0, result.stderr
    assert result.stdout == ""
    assert list(result.files) == [deck.name]
    text = result.files[deck.name].decode("ascii")
    printed = jobs.FirstJob(text)

    read = GaussianInput.from_string(printed.text)

    assert read.link0_parameters == {"%mem": "500MB", "%nprocshared": str(deck.nproc), "%chk": deck.chk}
    assert read.title == "Vuver Title"
    assert (read.charge, read.spin_multiplicity) == (printed.charge, printed.multiplicity)
    molecule = read.molecule
    assert (molecule.charge, molecule.spin_multiplicity) == (printed.charge, printed.multiplicity)
    assert len(molecule) == len(printed.atoms)
    assert [site.specie.symbol for site in molecule] == [symbol for symbol, _ in printed.atoms]
    for site, (_, xyz) in zip(molecule, printed.atoms):
        assert tuple(float(c) for c in site.coords) == xyz


def test_pymatgen_reads_every_job_file_of_a_scan(tmp_path):
    """One scan of the scan fixtures with anions and replacements: every job
    file it writes (adducts, anions, replacements, free molecules, isolated
    acids) reads with the charge, multiplicity and atom count of its manifest
    row and of its own first job."""
    import csv
    import subprocess

    fixtures = sorted((jobs.SOURCE_DIR / "tests" / "fixtures" / "scan").glob("*.xyz"))
    done = subprocess.run([jobs.BINARY, "scan", "-o", str(tmp_path), "--anions", "--replace", *map(str, fixtures)],
                          capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr.decode()
    with open(tmp_path / "manifest.csv", newline="") as f:
        rows = [r for r in csv.DictReader(f) if r["status"] == "written"]
    assert {r["kind"] for r in rows} == {"adduct", "anion", "replacement", "base", "acid"}
    for row in rows:
        text = (tmp_path / row["file"]).read_text()
        printed = jobs.FirstJob(text)
        read = GaussianInput.from_string(printed.text)
        assert read.link0_parameters["%chk"] == row["file"][:-4] + ".chk"
        assert read.title == row["title"]
        assert (read.charge, read.spin_multiplicity) == (int(row["charge"]), int(row["multiplicity"]))
        assert [site.specie.symbol for site in read.molecule] == [symbol for symbol, _ in printed.atoms]
        for site, (_, xyz) in zip(read.molecule, printed.atoms):
            assert tuple(float(c) for c in site.coords) == xyz
