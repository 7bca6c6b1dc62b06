"""Every job of a scan is the job of one single-deck run, on a few hundred
drug-sized molecules embedded by RDKit from bench/make_molecules.py (the
default sites, with anions and replacements). The comparison itself runs in
one process, scan_equivalence_check (tests/scan_equivalence.hpp): the scan,
then each row's deck, with no process started per row. The example molecules
(every site, every class member) are checked the same way by the GoogleTest
ScanEquivalence.ExamplesEverySiteAndClassMember.
"""

import os
import pathlib
import subprocess
import sys
import tempfile

import jobs

sys.path.insert(0, str(jobs.SOURCE_DIR / "bench"))
import make_molecules  # noqa: E402

GENERATED_COUNT = int(os.environ.get("ADDUCTPREP_GENERATED_MOLECULES", "240"))
CHECKER = os.environ.get("ADDUCTPREP_SCAN_CHECK", "")


def test_generated_drug_sized_molecules():
    named = make_molecules.molecules(GENERATED_COUNT)
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "drugs.xyz"
        path.write_text(make_molecules.xyz_text(named))
        done = subprocess.run([CHECKER, folder, str(path), "--", "--anions", "--replace"],
                              capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr
    met = {tuple(line.split()[1:]) for line in done.stdout.splitlines() if line.startswith("met ")}
    assert {("adduct", "written"), ("anion", "written"), ("replacement", "written"), ("adduct", "refused")} <= met
    checked = [int(line.split()[1]) for line in done.stdout.splitlines() if line.startswith("checked ")]
    assert checked and checked[0] >= GENERATED_COUNT, done.stdout
