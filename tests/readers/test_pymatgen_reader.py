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
