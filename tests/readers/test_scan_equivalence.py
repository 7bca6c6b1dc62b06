"""Every job of a scan is the job of one single-deck run: for each written
row, the deck that asks for the same thing gives the same bytes (the title
line, and %chk lines of names longer than the deck's 25 columns, aside); for
each refused row, it prints (or writes into error.dat) the same message and
writes no job file.

The molecules: those of the examples (every heavy atom, every equivalent
atom, every atom bearing a hydrogen), and a few hundred drug-sized ones
embedded by RDKit from bench/make_molecules.py (the default sites). Both
sides run with bare sites, the scan's default.
"""

import concurrent.futures
import csv
import io
import os
import pathlib
import subprocess
import sys
import tempfile

import pytest

import jobs

sys.path.insert(0, str(jobs.SOURCE_DIR / "bench"))
import make_molecules  # noqa: E402

GENERATED_COUNT = int(os.environ.get("ADDUCTPREP_GENERATED_MOLECULES", "240"))
DECK_NAME_LIMIT = 25


def example_xyz_blocks():
    """name -> the molecule lines of each example deck, verbatim."""
    blocks = {}
    for path in sorted((jobs.SOURCE_DIR / "examples").glob("*.inp")):
        lines = path.read_text().splitlines()
        count = int(lines[0].split()[0])
        blocks[path.stem] = lines[: 2 + count]
    return blocks


def scan(work, files, options):
    done = subprocess.run([jobs.BINARY, "scan", "-o", str(work / "out"), *options, *map(str, files)],
                          capture_output=True, timeout=600)
    assert done.returncode == 0, done.stderr.decode()
    manifest = (work / "out" / "manifest.csv").read_text()
    return list(csv.DictReader(io.StringIO(manifest, newline="")))


def deck_for(row, xyz_lines, checkpoint):
    site = row["site"]
    mode, removal, group = {"adduct": ("0", "0", row["group"]),
                            "anion": ("1", site, "H"),
                            "replacement": ("2", site, row["group"])}[row["kind"]]
    lines = list(xyz_lines) + ["run mode", mode, "", "site atom", site, "", "removal atom", removal, "",
                               "group", group, "", "files", "job.com", checkpoint, "8", "1"]
    return "\n".join(lines) + "\n"


def single_deck(text):
    with tempfile.TemporaryDirectory() as work:
        done = subprocess.run([jobs.BINARY, "--bare-sites"], input=text.encode(), cwd=work, capture_output=True,
                              timeout=60)
        files = {p.name: p.read_bytes() for p in pathlib.Path(work).iterdir()}
    return done.returncode, done.stdout.decode(), files


def same_words(printed, message):
    """The record as printed (padded numbers, reals in 24 columns, texts
    side by side) against the manifest's items joined by one blank: equal
    without blanks, or word by word with numbers by value."""
    if "".join(printed.split()) == "".join(message.split()):
        return True
    a, b = printed.split(), message.split()
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if x == y:
            continue
        try:
            if float(x) != float(y):
                return False
        except ValueError:
            return False
    return True


def job_lines_compared(text, long_checkpoint):
    lines = text.split("\n")
    del lines[5]  # the title: the scan says what was built
    if long_checkpoint:
        lines = [line for line in lines if not line.startswith(" %chk=")]
    return lines


def check_row(out_dir, row, xyz_lines):
    name = row["file"] or row["title"]
    job_stem = f"{row['molecule']}_{row['site_element']}{row['site']}"
    checkpoint_name = None
    if row["status"] == "written":
        checkpoint_name = row["file"][: -len(".com")] + ".chk"
    long_checkpoint = checkpoint_name is None or len(checkpoint_name) > DECK_NAME_LIMIT
    status, stdout, files = single_deck(deck_for(row, xyz_lines, "x.chk" if long_checkpoint else checkpoint_name))
    assert status == 0, (name, stdout)
    if row["status"] == "written":
        assert "job.com" in files, (name, stdout)
        expected = files["job.com"].decode("ascii")
        got = (out_dir / row["file"]).read_text()
        assert job_lines_compared(got, long_checkpoint) == job_lines_compared(expected, long_checkpoint), name
        assert "error.dat" not in files
        return
    assert row["status"] == "refused", name
    assert "job.com" not in files, (job_stem, row["kind"], row["group"])
    printed = files["error.dat"].decode() if "error.dat" in files else stdout
    # Notes may come first; the refusal is the last record.
    tail = printed.rstrip("\n").split("\n")[-1]
    assert same_words(tail, row["message"]), (job_stem, row["kind"], row["group"], printed, row["message"])


def check_scan(work, rows, xyz_by_stem):
    out_dir = work / "out"
    checked = [r for r in rows if r["kind"] in ("adduct", "anion", "replacement")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(lambda r: check_row(out_dir, r, xyz_by_stem[r["molecule"]]), checked))
    return checked


@pytest.fixture(scope="module")
def work():
    with tempfile.TemporaryDirectory() as folder:
        yield pathlib.Path(folder)


def test_examples_every_site_and_class_member(work):
    blocks = example_xyz_blocks()
    folder = work / "examples"
    folder.mkdir()
    files = []
    for stem, lines in blocks.items():
        (folder / (stem + ".xyz")).write_text("\n".join(lines) + "\n")
        files.append(folder / (stem + ".xyz"))
    rows = scan(folder, files, ["--sites", "all", "--all-equivalent", "--anions", "--replace", "--acid-sites", "all"])
    checked = check_scan(folder, rows, blocks)
    assert len(checked) > 100
    assert any(r["status"] == "refused" for r in checked), "no refusal met: the test would not see one differ"


def test_generated_drug_sized_molecules(work):
    named = make_molecules.molecules(GENERATED_COUNT)
    folder = work / "generated"
    folder.mkdir()
    path = folder / "drugs.xyz"
    path.write_text(make_molecules.xyz_text(named))
    all_lines = path.read_text().splitlines()
    blocks, at = {}, 0
    for k in range(1, len(named) + 1):
        count = int(all_lines[at])
        blocks[f"drugs_{k}"] = all_lines[at: at + 2 + count]
        at += 2 + count
    rows = scan(folder, [path], ["--anions", "--replace"])
    checked = check_scan(folder, rows, blocks)
    kinds = {(r["kind"], r["status"]) for r in checked}
    assert {("adduct", "written"), ("anion", "written"), ("replacement", "written"), ("adduct", "refused")} <= kinds
