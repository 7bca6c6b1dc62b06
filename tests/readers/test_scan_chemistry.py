"""What a scan offers and writes for the molecules of tests/fixtures/molecules
(built from SMILES by from_smiles.py; atom numbers in SMILES order, then the
hydrogens): the sites --sites auto offers (a lone pair to give), the reason
given for an atom asked for by number, the multiplicity of odd-electron
molecules, routes with a method of the user's, and the closest-contact
column, recomputed here from the job files.
"""

import csv
import io
import math
import subprocess

import pytest

import jobs

MOLECULES = jobs.SOURCE_DIR / "tests" / "fixtures" / "molecules"

ATOMIC_NUMBER = {"H": 1, "B": 5, "C": 6, "N": 7, "O": 8, "F": 9, "P": 15, "Li": 3}


def scan(tmp_path, names, *options):
    out = tmp_path / "out"
    files = [str(MOLECULES / (name + ".xyz")) for name in names]
    done = subprocess.run([jobs.BINARY, "scan", "-o", str(out), *options, *files], capture_output=True, timeout=300)
    assert done.returncode == 0, done.stderr.decode()
    rows = list(csv.DictReader(io.StringIO((out / "manifest.csv").read_text(), newline="")))
    return out, rows


# Chemistry, not the program: which atoms a chemist would offer an acid.
AUTO_SITES = {
    "nitromethane": {3, 4},            # the nitro oxygens; not the nitro N
    "pyridine_n_oxide": {1},           # the oxygen; not the N-oxide N
    "pyrrole": set(),                  # the N-H nitrogen's pair is in the ring
    "indole": set(),
    "methyl_isocyanide": {3},          # the terminal carbon; not the linear N
    "methyl_azide": {2, 4},            # the outer nitrogens; not the centre
    "caffeine": {4, 8, 12},            # the imine-type N and both carbonyl O
    "dimethylformamide": {5},          # the carbonyl O; not the amide N
    "nitrobenzene": {1, 3},            # both nitro O (one class: only 1 asked)
    "carbon_monoxide": {1, 2},         # C and O
    "pyridine": {4},
    "trimethylamine": {2},
    "acetonitrile": {3},
    "phosphine": {1},
    "dimethylphosphine": {2},
}


def test_auto_sites_have_a_lone_pair(tmp_path):
    _, rows = scan(tmp_path, list(AUTO_SITES), "--groups", "H", "--no-references", "--all-equivalent")
    offered = {name: set() for name in AUTO_SITES}
    for row in rows:
        offered[row["molecule"]].add(int(row["site"]))
    assert offered == AUTO_SITES


def test_a_listed_site_says_why_auto_would_not_offer_it(tmp_path):
    _, rows = scan(tmp_path, ["nitromethane"], "--groups", "H", "--no-references", "--sites", "2,3")
    message = {int(r["site"]): r["message"] for r in rows}
    assert message[2].startswith("not offered by --sites auto: N with three neighbours in a plane (angles sum ")
    assert message[2].endswith(" degrees) has no lone pair to give")
    assert message[3] == ""
    assert all(r["status"] == "written" for r in rows)


def electrons(job_text):
    lines = job_text.splitlines()
    charge, multiplicity = (int(v) for v in lines[7].split())
    count = -charge
    for line in lines[8:]:
        if not line.strip():
            break
        count += ATOMIC_NUMBER[line.split()[0]]
    return count, multiplicity


def test_every_written_file_fits_its_electron_count(tmp_path):
    out, rows = scan(tmp_path, ["nitric_oxide", "tempo", "pyridine", "phosphine"], "--anions", "--replace")
    doublets = 0
    for row in rows:
        if row["status"] != "written":
            continue
        count, multiplicity = electrons((out / row["file"]).read_text())
        assert multiplicity == (2 if count % 2 else 1), row["file"]
        assert row["multiplicity"] == str(multiplicity)
        doublets += multiplicity == 2
    base = {r["molecule"]: r for r in rows if r["kind"] == "base"}
    assert base["nitric_oxide"]["multiplicity"] == "2"   # 15 electrons
    assert base["tempo"]["multiplicity"] == "2"          # 87
    assert base["pyridine"]["multiplicity"] == "1"       # 42
    assert doublets > 2


def test_phosphines_take_their_groups(tmp_path):
    _, rows = scan(tmp_path, ["phosphine", "dimethylphosphine", "methylphosphine"], "--no-references")
    by_file = {r["file"] or r["title"]: r for r in rows}
    # P-H 1.42 is bonded: PH3 is a bare P (1, 2) site, MePH2 P (1, 2), Me2PH P (2, 1).
    assert by_file["phosphine_P1_H.com"]["status"] == "written"
    assert by_file["methylphosphine_P2_BH3.com"]["hydrogen_neighbours"] == "2"
    assert by_file["dimethylphosphine_P2_H.com"]["heavy_neighbours"] == "2"
    assert by_file["dimethylphosphine_P2_H.com"]["hydrogen_neighbours"] == "1"


@pytest.mark.parametrize("method1,method2", [
    ("B3LYP-D3BJ/6-31+G(d)", "M062X/6-311+G(d,p)"),
    ("B3LYP/6-311++G(d,p) EmpiricalDispersion=GD3BJ", "B3LYP/6-311++G(d,p) EmpiricalDispersion=GD3BJ"),
])
def test_routes_break_between_words(tmp_path, method1, method2):
    out, rows = scan(tmp_path, ["pyridine"], "--method1", method1, "--method2", method2, "--solvent", "smd")
    route_words = {
        "# " + method1,
        "# guess=read geom=allcheck %s opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=1) "
        "Integral(Grid=UltraFineGrid)" % method1,
        "# guess=read geom=allcheck %s scrf=(smd,solvent=thf,dovacuum)" % method2,
    }
    expected = {tuple(r.split()) for r in route_words}
    for row in rows:
        if row["status"] != "written":
            continue
        lines = (out / row["file"]).read_text().splitlines()
        assert all(len(line) <= 80 for line in lines), row["file"]
        routes = []
        for k, line in enumerate(lines):
            if line.startswith(" %chk="):
                words = []
                for route_line in lines[k + 1:]:
                    if not route_line.strip():
                        break
                    words += route_line.split()
                routes.append(tuple(words))
        assert set(routes) == expected, row["file"]


def atoms_of(job_text):
    atoms = []
    for line in job_text.splitlines()[8:]:
        if not line.strip():
            break
        symbol, x, y, z = line.split()
        atoms.append((symbol, (float(x), float(y), float(z))))
    return atoms


def test_closest_contact_is_a_non_bonded_pair_and_warns_below_1_7(tmp_path):
    out, rows = scan(tmp_path, ["caffeine", "trimethylamine", "pyridine", "carbon_monoxide"], "--no-references")
    warned = 0
    for row in rows:
        if row["status"] != "written" or not row["closest_contact"]:
            continue
        distance_text, pair = row["closest_contact"].split()
        first, second = pair.split("-")
        placed = int("".join(c for c in first if c.isdigit()))
        other = int("".join(c for c in second if c.isdigit()))
        atoms = atoms_of((out / row["file"]).read_text())
        d = math.dist(atoms[placed - 1][1], atoms[other - 1][1])
        assert abs(d - float(distance_text)) <= 0.0005 + 1e-6, row["file"]
        site = int(row["site"])
        group_start = len(atoms) - {"H": 1, "Li": 1, "BH3": 4, "BF3": 4}[row["group"]] + 1
        # Never the site against the group (bonded, or 1,3 through the new
        # bond), never two atoms of the group.
        assert other != site, row["file"]
        assert not (placed >= group_start and other >= group_start), row["file"]
        # Never the bonding atom against an atom bonded to the site (1,3):
        # atoms within 1.7 A of the site are its bonds in these molecules.
        site_xyz = atoms[site - 1][1]
        if placed == group_start:
            assert math.dist(atoms[other - 1][1], site_xyz) > 1.7, row["file"]
        warning = row["message"].startswith("warning: closest contact ")
        assert warning == (float(distance_text) < 1.7), row["file"]
        warned += warning
    assert warned > 0  # caffeine's N-methyl nitrogens crowd a boron group
