"""scan --relax and collect with the real xtb (GFN2-xTB, Debian package xtb).

Everything is checked from the files the program writes, with geometry
computed here: the job files must hold no clash, the oxonium ions must be
pyramidal, a carbonyl adduct bent, BF3 at its relaxed B-F length, a row whose
acid left its site must say so, and collect must rank the bases as chemistry
expects. Runs take a few seconds: xtb needs about 0.1 to 1 s per molecule.
"""

import csv
import ctypes
import hashlib
import io
import math
import os
import pathlib
import select
import shutil
import signal
import struct
import subprocess
import time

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


def lowest_frequency(atoms, charge, multiplicity, folder, solvent="thf"):
    """xtb's own Hessian (--hess, no optimisation) at the geometry as written:
    its lowest projected frequency in cm-1, negative when imaginary."""
    folder.mkdir()
    (folder / "g.xyz").write_text(f"{len(atoms)}\n\n" +
                                  "".join(f"{s} {r[0]} {r[1]} {r[2]}\n" for s, r in atoms))
    command = ["xtb", "g.xyz", "--hess", "--chrg", str(charge), "--uhf", str(multiplicity - 1)]
    if solvent:
        command += ["--alpb", solvent]
    output = subprocess.run(command, cwd=folder, capture_output=True, text=True, timeout=600,
                            env=dict(os.environ, OMP_NUM_THREADS="1")).stdout
    block = output.split("projected vibrational frequencies")[-1].split("reduced masses")[0]
    values = [float(v) for line in block.split("\n") if line.startswith("eigval :") for v in line[8:].split()]
    assert values, output[-2000:]
    return min(values)


def test_every_adduct_reported_converged_is_a_minimum(thf, tmp_path):
    """An independent Hessian at each written geometry: no frequency below
    -30 cm-1 where the row says converged (a saddle would say saddle)."""
    checked = 0
    for row in manifest(thf):
        if row["kind"] != "adduct" or row["relax_status"] != "converged":
            continue
        low = lowest_frequency(atoms_of(thf / row["file"]), int(row["charge"]), int(row["multiplicity"]),
                               tmp_path / row["file"])
        assert low > -30, f"{row['file']}: {low} cm-1"
        checked += 1
    assert checked == 15


def test_a_saddle_on_a_flat_surface_is_pushed_into_a_minimum(tmp_path):
    """Li+ between the two ether oxygens of dimethyl carbonate: xtb's default
    thresholds stop on a saddle (about -60 cm-1) and come back to it after a
    push; the pushed geometries, optimised tighter, reach the minimum."""
    records = (HERE.parent.parent / "examples" / "solvents.sdf").read_text().split("$$$$\n")
    carbonate = next(r for r in records if r.startswith("dimethyl carbonate\n"))
    source = tmp_path / "carbonate.sdf"
    source.write_text(carbonate + "$$$$\n")
    result = scan(tmp_path / "out", "--relax", "--sites", "2", "--groups", "Li", "--no-references",
                  files=(source,))
    assert result.returncode == 0, result.stderr
    row = next(r for r in manifest(tmp_path / "out") if r["kind"] == "adduct")
    assert row["relax_status"] == "converged", row["message"]
    low = lowest_frequency(atoms_of(tmp_path / "out" / row["file"]), 1, 1, tmp_path / "hessian")
    assert low > -30, f"{row['file']}: {low} cm-1"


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


HARTREE_KJ_MOL = 2625.499639   # CODATA 2018


def xtb_gas_single_point(atoms, charge, folder):
    """GFN2-xTB total energy of `atoms` in the gas phase, from xtb run here."""
    folder.mkdir()
    (folder / "start.xyz").write_text(f"{len(atoms)}\n\n" +
                                      "".join(f"{s} {x} {y} {z}\n" for s, (x, y, z) in atoms))
    run = subprocess.run(["xtb", "start.xyz", "--sp", "--chrg", str(charge)], cwd=folder, capture_output=True,
                         text=True, env={**os.environ, "OMP_NUM_THREADS": "1"}, timeout=300)
    assert run.returncode == 0, run.stderr
    return [float(line.split()[3]) for line in run.stdout.splitlines() if "| TOTAL ENERGY" in line][-1]


def test_in_thf_the_geometries_keep_the_gas_phase_order(thf, gas, tmp_path):
    """Gas-phase single points on the THF-relaxed geometries rank the bases
    as the gas-phase relaxations do (trimethylamine > ammonia > water) and
    give their values: where THF ranks them otherwise, the implicit solvent
    does, not a geometry that went wrong."""
    relaxed_in_gas = xtb_affinities(gas)
    pa = {}
    for name, site in (("molecules_1", "O1"), ("molecules_2", "N1"), ("molecules_3", "N1")):
        base = xtb_gas_single_point(atoms_of(thf / f"{name}_base.com"), 0, tmp_path / f"{name}_base")
        ion = xtb_gas_single_point(atoms_of(thf / f"{name}_{site}_H.com"), 1, tmp_path / f"{name}_H")
        pa[name] = (base - ion) * HARTREE_KJ_MOL
        assert pa[name] == pytest.approx(float(relaxed_in_gas[(name, "H")]["xtb_kj_mol"]), abs=0.5), name
    assert pa["molecules_3"] > pa["molecules_2"] > pa["molecules_1"], pa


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
    # Other settings would replace the folder's rows (the acids' too) with
    # ones relaxed otherwise: refused, nothing changed.
    result = scan(again, "--relax", "--groups", "H", env=env)
    assert result.returncode == 2
    assert "relaxation settings 'xtb gfn2, gas phase'" in result.stderr, result.stderr
    assert (again / "manifest.csv").read_bytes() == before["manifest.csv"]
    # Into a folder of their own, other settings are other relaxations: the
    # failing xtb is asked, and says so.
    other = tmp_path / "other"
    shutil.copytree(gas, other, ignore=shutil.ignore_patterns("manifest.csv", "relax-settings", "*.com"))
    result = scan(other, "--relax", "--groups", "H", env=env)
    assert result.returncode == 0
    assert {row["relax_status"] for row in manifest(other) if row["status"] == "written"} == {"failed"}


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


# ---- an interrupted relaxing scan ----
# The signal goes the moment xtb itself has written a file in a scratch
# folder (inotify on $TMPDIR and on each scratch folder made in it), so it
# always lands while an xtb child is running and its folder is full.

IN_CREATE = 0x100
IN_MOVED_TO = 0x80
EVENT_HEADER = struct.Struct("iIII")  # wd, mask, cookie, name length
OURS = {b"start.xyz", b"xtb.out", b"xtb.err"}   # what the program puts in a scratch folder


def inotify_names(fd):
    try:
        data = os.read(fd, 65536)
    except BlockingIOError:
        return
    offset = 0
    while offset < len(data):
        wd, _, _, length = EVENT_HEADER.unpack_from(data, offset)
        offset += EVENT_HEADER.size
        yield wd, data[offset:offset + length].rstrip(b"\0")
        offset += length


def signal_when_xtb_writes(command, env, scratch, sig):
    """Runs `command`; sends `sig` once xtb has written a file in one of the
    scratch folders under `scratch`. True when it was sent."""
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC | os.O_NONBLOCK)
    assert fd >= 0 and libc.inotify_add_watch(fd, os.fsencode(scratch), IN_CREATE) >= 0

    def defaults():
        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(s, signal.SIG_DFL)
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=defaults)
    folders = {}
    try:
        while child.poll() is None:
            select.select([fd], [], [], 0.05)
            written = False
            for wd, name in inotify_names(fd):
                if name.startswith(b"adductprep-xtb-") and wd not in folders.values():
                    folder = os.path.join(os.fsencode(scratch), name)
                    folders[folder] = libc.inotify_add_watch(fd, folder, IN_CREATE | IN_MOVED_TO)
                    # What was made there before the watch was set.
                    if os.path.isdir(folder) and any(n not in OURS for n in os.listdir(folder)):
                        written = True
                elif wd in folders.values() and name not in OURS:
                    written = True
            if written:
                child.send_signal(sig)
                return child, True
        return child, False
    finally:
        os.close(fd)


def processes_working_in(folder):
    """Live processes whose working folder is in `folder` (also once it is deleted)."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            cwd = os.readlink(entry / "cwd")
            state = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if cwd.startswith(str(folder)) and state != "Z":
            found.append(int(entry.name))
    return found


@pytest.mark.parametrize("name, jobs", [("SIGINT", "1"), ("SIGTERM", "2"), ("SIGHUP", "3")])
def test_an_interrupted_relaxing_scan_kills_xtb_and_removes_its_scratch(tmp_path, name, jobs):
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    out = tmp_path / "out"
    sig = getattr(signal, name)
    env = {**os.environ, "TMPDIR": str(scratch)}
    command = [BINARY, "scan", "-o", str(out), "--relax", "--groups", "BF3", "--jobs", jobs, str(MOLECULES)]
    child, sent = signal_when_xtb_writes(command, env, scratch, sig)
    try:
        child.wait(timeout=120)
        left = processes_working_in(scratch)
    finally:
        for pid in processes_working_in(scratch):   # an xtb the program left running
            os.kill(pid, signal.SIGKILL)
    stderr = child.stderr.read().decode()
    assert sent, f"no xtb wrote a file before the scan ended (status {child.returncode}): {stderr}"
    assert child.returncode == -sig, stderr
    assert left == [], f"xtb still running after {name}: {left}"
    assert list(scratch.iterdir()) == [], f"left in $TMPDIR after {name}: {list(scratch.iterdir())}"
    # No half-written file: no manifest, no job file, no temporary anywhere,
    # and the folder says the scan did not finish.
    assert (out / "scan-incomplete").exists()
    assert not (out / "manifest.csv").exists()
    assert [p.name for p in out.rglob("*") if p.name.startswith(".") or p.suffix == ".com"] == []
    # The same scan again finishes it.
    again = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600)
    assert again.returncode == 0, again.stderr
    assert not (out / "scan-incomplete").exists()
    assert {row["relax_status"] for row in manifest(out) if row["status"] == "written"} == {"converged"}
    assert list(scratch.iterdir()) == []
