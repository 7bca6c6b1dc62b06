"""scan --relax and collect with the real xtb (GFN2-xTB, Debian package xtb).

Everything is checked from the files the program writes, with geometry
computed here: the job files must hold no clash, the oxonium ions must be
pyramidal, a carbonyl adduct bent, BF3 at its relaxed B-F length, a row whose
acid left its site must say so, and collect must rank the bases as chemistry
expects. Runs take a few seconds: xtb needs about 0.1 to 1 s per molecule.
"""

import csv
import hashlib
import io
import math
import os
import pathlib
import shutil
import subprocess

import pytest

BINARY = os.environ["ADDUCTPREP_BIN"]
HERE = pathlib.Path(__file__).resolve().parent
MOLECULES = HERE / "molecules.xyz"   # water, ammonia, trimethylamine, dimethyl ether, acetone

# Covalent radii in Angstrom (Cordero et al., Dalton Trans. 2008, 2832).
COVALENT_RADIUS = {"H": 0.31, "Li": 1.28, "B": 0.84, "C": 0.76, "N": 0.71, "O": 0.66, "F": 0.57}


def scan(folder, *options, env=None, files=(MOLECULES,)):
    return subprocess.run([BINARY, "scan", "-o", str(folder), *options, *map(str, files)],
                          capture_output=True, text=True, env=env, timeout=600)


def manifest(folder):
    with open(folder / "manifest.csv", newline="") as f:
        return list(csv.DictReader(f))


def atoms_of(job_file):
    """The first job's atoms: after the charge line up to the first blank record."""
    lines = job_file.read_text().split("\n")
    start = next(i for i, line in enumerate(lines) if i > 2 and line.startswith(" ") and
                 len(line.split()) == 2 and all(part.lstrip("-").isdigit() for part in line.split()))
    atoms = []
    for line in lines[start + 1:]:
        if not line.strip():
            break
        symbol, x, y, z = line.split()
        atoms.append((symbol, (float(x), float(y), float(z))))
    return atoms


def angle(a, centre, b):
    u = [a[i] - centre[i] for i in range(3)]
    v = [b[i] - centre[i] for i in range(3)]
    cosine = sum(u[i] * v[i] for i in range(3)) / (math.dist(a, centre) * math.dist(b, centre))
    return math.degrees(math.acos(max(-1.0, min(1.0, cosine))))


def rows_by_file(rows):
    return {row["file"]: row for row in rows if row["file"]}


@pytest.fixture(scope="module")
def thf(tmp_path_factory):
    folder = tmp_path_factory.mktemp("thf")
    result = scan(folder, "--relax", "--groups", "H,BH3,BF3", "--jobs", "2")
    assert result.returncode == 0, result.stderr
    return folder


@pytest.fixture(scope="module")
def gas(tmp_path_factory):
    folder = tmp_path_factory.mktemp("gas")
    result = scan(folder, "--relax", "--relax-solvent", "none", "--groups", "H", "--jobs", "1")
    assert result.returncode == 0, result.stderr
    return folder


def test_every_relaxation_converges_with_an_energy(thf):
    rows = [row for row in manifest(thf) if row["status"] == "written"]
    # 5 bases, 5 sites x 3 groups, 2 acids (BH3, BF3); H+ has no job.
    assert len(rows) == 5 + 15 + 2
    for row in rows:
        assert row["relax_status"] == "converged", row
        assert float(row["relax_energy_hartree"]) < 0 or row["kind"] == "acid", row
        assert (row["relax_bond_length"] != "") == (row["kind"] == "adduct"), row


def test_job_files_hold_no_clash(thf):
    """No two atoms closer than 1.5 A unless bonded (within 1.2 x the sum of covalent radii)."""
    for row in manifest(thf):
        if row["status"] != "written":
            continue
        atoms = atoms_of(thf / row["file"])
        for i, (si, ri) in enumerate(atoms):
            for sj, rj in atoms[i + 1:]:
                d = math.dist(ri, rj)
                bonded = d <= 1.2 * (COVALENT_RADIUS[si] + COVALENT_RADIUS[sj])
                assert d >= 1.5 or bonded, f"{row['file']}: {si}-{sj} {d:.3f} A"


def test_atom_order_is_the_built_jobs(thf, tmp_path):
    plain = tmp_path / "plain"
    assert scan(plain, "--groups", "H,BH3,BF3").returncode == 0
    for row in manifest(plain):
        if row["status"] == "written":
            assert [s for s, _ in atoms_of(thf / row["file"])] == [s for s, _ in atoms_of(plain / row["file"])]


def test_the_digest_is_the_relaxed_job_files(thf, tmp_path):
    """job_sha256 is taken of the file as written, relaxed geometry and all,
    so that collect and submit believe its outputs; it differs from the built
    job's wherever a coordinate moved."""
    plain = tmp_path / "plain"
    assert scan(plain, "--groups", "H,BH3,BF3").returncode == 0
    built = rows_by_file(manifest(plain))
    moved = 0
    for row in manifest(thf):
        if row["status"] != "written":
            continue
        text = (thf / row["file"]).read_bytes()
        assert row["job_sha256"] == hashlib.sha256(text).hexdigest(), row["file"]
        moved += row["job_sha256"] != built[row["file"]]["job_sha256"]
    assert moved > 0


@pytest.mark.parametrize("job", ["molecules_1_O1_H.com", "molecules_4_O1_H.com", "molecules_1_O1_BH3.com",
                                 "molecules_4_O1_BH3.com", "molecules_4_O1_BF3.com"])
def test_oxonium_ions_are_pyramidal(thf, job):
    """The three bonds at oxygen: their angles sum to 360 degrees when planar."""
    atoms = atoms_of(thf / job)
    oxygen = atoms[0][1]
    partners = [r for s, r in atoms[1:] if 0.5 < math.dist(r, oxygen) < 1.8]
    assert len(partners) == 3, partners
    total = angle(partners[0], oxygen, partners[1]) + angle(partners[0], oxygen, partners[2]) + \
        angle(partners[1], oxygen, partners[2])
    assert total < 350, f"{job}: angles at O sum to {total:.1f}"


@pytest.mark.parametrize("group", ["H", "BH3", "BF3"])
def test_carbonyl_adducts_are_bent(thf, group):
    atoms = atoms_of(thf / f"molecules_5_O2_{group}.com")
    carbon, oxygen, acid = atoms[0][1], atoms[1][1], atoms[10][1]
    assert 110 < angle(carbon, oxygen, acid) < 140


def test_boron_trifluoride_relaxes_its_bonds(thf):
    atoms = atoms_of(thf / "molecules_2_N1_BF3.com")
    boron = atoms[4][1]
    for symbol, r in atoms[5:]:
        assert symbol == "F"
        assert 1.30 < math.dist(boron, r) < 1.42   # built at 1.46


def test_an_acid_that_leaves_its_site_is_flagged(tmp_path):
    """H+ put on the carboxyl carbon of acetic acid goes to the carbonyl oxygen."""
    acetic = tmp_path / "acetic.xyz"
    acetic.write_text("8\nacetic acid\n"
                      "C 0 0 0\nC 1.5 0 0\nO 2.1 1.05 0\nO 2.15 -1.15 0\nH 3.1 -1.1 0\n"
                      "H -0.36 1.03 0\nH -0.36 -0.5 0.9\nH -0.36 -0.5 -0.9\n")
    result = scan(tmp_path / "out", "--relax", "--sites", "2", "--groups", "H", "--no-references",
                  files=(acetic,))
    assert result.returncode == 0, result.stderr
    row = rows_by_file(manifest(tmp_path / "out"))["acetic_C2_H.com"]
    assert row["relax_status"] == "moved"
    assert "H ended nearer O3" in row["message"], row["message"]
    assert float(row["relax_bond_length"]) > 1.3 * 1.1


def xtb_affinities(folder):
    result = subprocess.run([BINARY, "collect", str(folder)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    lines = (folder / "affinities.csv").read_text().split("\n")
    table = list(csv.DictReader(io.StringIO("\n".join(line for line in lines if not line.startswith("#")))))
    return {(row["molecule"], row["group"]): row for row in table}


def test_collect_ranks_the_bases_without_gaussian_outputs(gas):
    rows = xtb_affinities(gas)
    pa = {name: float(rows[(name, "H")]["xtb_kj_mol"]) for name in
          ("molecules_1", "molecules_2", "molecules_3")}
    for name in pa:
        assert rows[(name, "H")]["status"] == "missing output"
    # Gas-phase proton affinities: trimethylamine > ammonia > water.
    assert pa["molecules_3"] > pa["molecules_2"] > pa["molecules_1"], pa


def test_collect_in_thf_puts_water_last(thf):
    rows = xtb_affinities(thf)
    water = float(rows[("molecules_1", "H")]["xtb_kj_mol"])
    for amine in ("molecules_2", "molecules_3"):
        assert float(rows[(amine, "H")]["xtb_kj_mol"]) > water
    assert float(rows[("molecules_3", "BF3")]["xtb_kj_mol"]) > float(rows[("molecules_1", "BF3")]["xtb_kj_mol"])


def fake_xtb_path(folder, script):
    folder.mkdir()
    program = folder / "xtb"
    program.write_text("#!/bin/sh\n" + script + "\n")
    program.chmod(0o755)
    return {**os.environ, "PATH": f"{folder}:/usr/bin:/bin"}


def test_a_second_run_reuses_the_relaxations(gas, tmp_path):
    """With an xtb that always fails on PATH, a rerun over the folder still converges everything."""
    again = tmp_path / "again"
    shutil.copytree(gas, again)
    before = {p.name: p.read_bytes() for p in again.iterdir() if p.is_file() and p.suffix in (".com", ".csv")}
    env = fake_xtb_path(tmp_path / "bin", "exit 1")
    result = scan(again, "--relax", "--relax-solvent", "none", "--groups", "H", "--jobs", "3", env=env)
    assert result.returncode == 0, result.stderr
    after = {p.name: p.read_bytes() for p in again.iterdir() if p.is_file() and p.suffix in (".com", ".csv")}
    assert after["manifest.csv"] == before["manifest.csv"]
    for name in before:
        if name.endswith(".com"):
            assert after[name] == before[name], name
    # Other settings are other relaxations: the failing xtb is asked, and says so.
    result = scan(again, "--relax", "--groups", "H", env=env)
    assert result.returncode == 0
    assert {row["relax_status"] for row in manifest(again) if row["status"] == "written"} == {"failed"}


def test_one_failing_relaxation_leaves_the_others(tmp_path):
    # xtb refuses a start with two atoms on one spot.
    mystery = tmp_path / "mystery.xyz"
    mystery.write_text("2\ntwo hydrogens on one spot\nH 0 0 0\nH 0 0 0\n")
    result = scan(tmp_path / "out", "--relax", "--groups", "H", files=(mystery, MOLECULES))
    assert result.returncode == 0, result.stderr
    rows = rows_by_file(manifest(tmp_path / "out"))
    failed = rows["mystery_base.com"]
    assert failed["relax_status"] == "failed"
    assert failed["message"].startswith("xtb exited with status 1: Some atoms in the start geometry are *very* close"), \
        failed["message"]
    assert failed["relax_energy_hartree"] == ""
    assert rows["molecules_1_O1_H.com"]["relax_status"] == "converged"


def test_the_time_limit_fails_rows_and_keeps_the_built_jobs(tmp_path):
    result = scan(tmp_path / "slow", "--relax", "--relax-timeout", "0.001", "--groups", "BH3")
    assert result.returncode == 0, result.stderr
    assert scan(tmp_path / "plain", "--groups", "BH3").returncode == 0
    built = rows_by_file(manifest(tmp_path / "plain"))
    for row in manifest(tmp_path / "slow"):
        if row["status"] == "written":
            assert row["relax_status"] == "failed"
            # The built job is kept, and with it its closest contact, the
            # warning about it if any, and its digest.
            kept = built[row["file"]]
            said = "xtb took longer than the time limit of 0.001 s and was stopped"
            assert row["message"] == said + ("; " + kept["message"] if kept["message"] else "")
            assert (tmp_path / "slow" / row["file"]).read_bytes() == (tmp_path / "plain" / row["file"]).read_bytes()
            assert row["closest_contact"] == kept["closest_contact"]
            assert row["job_sha256"] == kept["job_sha256"]


def test_without_xtb_status_69_and_the_install_line(tmp_path):
    (tmp_path / "empty").mkdir()
    env = {**os.environ, "PATH": str(tmp_path / "empty")}
    result = scan(tmp_path / "out", "--relax", env=env)
    assert result.returncode == 69
    assert "apt-get install xtb" in result.stderr
    assert not (tmp_path / "out").exists()


def test_a_later_scan_into_the_folder_keeps_the_relaxed_rows(gas, tmp_path):
    """A scan of another molecule, without --relax, merges into the manifest:
    the relaxed rows stay as they were, relax columns included, and the new
    rows have them empty."""
    folder = tmp_path / "grown"
    shutil.copytree(gas, folder)
    before = rows_by_file(manifest(folder))
    other = tmp_path / "methanol.xyz"
    other.write_text("6\nmethanol\nC 0.000 0.000 0.000\nO 1.410 0.000 0.000\nH 1.730 0.890 0.000\n"
                     "H -0.360 1.030 0.000\nH -0.360 -0.510 0.890\nH -0.360 -0.510 -0.890\n")
    result = scan(folder, "--groups", "H", "--no-references", files=(other,))
    assert result.returncode == 0, result.stderr
    after = rows_by_file(manifest(folder))
    for name, row in before.items():
        assert after[name] == row, name
    assert after["methanol_O2_H.com"]["relax_status"] == ""
    assert after["methanol_O2_H.com"]["job_sha256"] != ""
