"""scan --relax over the conformers of a SMILES, with the real xtb and RDKit.

1,2-dimethoxyethane (DME) is flexible: its conformers are embedded here with
RDKit's Python as the program embeds them (ETKDG version 3 from the program's
seed, MMFF94, pruned by heavy-atom RMSD and an energy window), each relaxed
here with xtb as the program runs it, and the program's free molecule must be
the lowest of them, named in the `conformers` column. The runs are kept small
(--conformers 4) but for one that shows the search finding a lower free
molecule than one embedding does.
"""

import csv
import math
import os
import pathlib
import subprocess

import numpy
import pytest
from rdkit import Chem
from rdkit.Chem import AllChem

BINARY = os.environ["ADDUCTPREP_BIN"]
DME = "COCCOC"
SEED = 20261214          # formats/embedding.hpp
KJ_PER_KCAL = 4.184
HARTREE_KJ = 2625.4996394799
# The same relaxation, here and in the program: the same start to the bits
# that xtb reads, so the energies agree far below this (hartree).
SAME_ENERGY = 2e-6


def scan(folder, *options):
    smi = folder.parent / (folder.name + ".smi")
    smi.write_text(DME + " DME\n")
    done = subprocess.run([BINARY, "scan", "--relax", "-o", str(folder), *options, str(smi)],
                          capture_output=True, text=True, timeout=900)
    assert done.returncode == 0, done.stderr
    return folder


def manifest(folder):
    with open(folder / "manifest.csv", newline="") as f:
        return {row["file"]: row for row in csv.DictReader(f) if row["file"]}


def heavy_rmsd(a, b):
    a = a - a.mean(axis=0)
    b = b - b.mean(axis=0)
    u, s, vt = numpy.linalg.svd(b.T @ a)
    s[-1] *= numpy.sign(numpy.linalg.det(u @ vt))
    return float(numpy.sqrt(max((a * a).sum() + (b * b).sum() - 2 * s.sum(), 0.0) / len(a)))


def conformers_by_hand(smiles, count):
    """The geometries the program relaxes, in its order: those kept (lowest
    MMFF94 energy first, a heavy-atom RMSD of 0.5 A to a lower one a
    duplicate, 20 kJ/mol the window), then the first embedded when the pruning
    dropped it; each rounded to four decimals."""
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = SEED
    params.numThreads = 1
    ids = list(AllChem.EmbedMultipleConfs(mol, count, params))
    energies = [e * KJ_PER_KCAL for _, e in AllChem.MMFFOptimizeMoleculeConfs(mol, numThreads=1, maxIters=1000,
                                                                              nonBondedThresh=100.0)]
    heavy = [a.GetIdx() for a in mol.GetAtoms() if a.GetAtomicNum() != 1]
    xyz = [numpy.array(mol.GetConformer(i).GetPositions()) for i in ids]
    kept = []
    for k in sorted(range(len(ids)), key=lambda k: (energies[k], k)):
        if kept and energies[k] - energies[kept[0]] > 20.0:
            break
        if any(heavy_rmsd(xyz[j][heavy], xyz[k][heavy]) < 0.5 for j in kept):
            continue
        kept.append(k)
    if 0 not in kept:
        kept.append(0)
    symbols = [a.GetSymbol() for a in mol.GetAtoms()]
    return symbols, [[[round(float(c), 4) for c in p] for p in xyz[k]] for k in kept]


def xtb_energy(tmp_path, symbols, positions):
    """xtb's total energy of the minimum from `positions`, run as the program runs it (THF)."""
    folder = pathlib.Path(tmp_path)
    folder.mkdir()
    (folder / "start.xyz").write_text(
        "%d\n\n" % len(symbols) + "".join("%s %r %r %r\n" % (s, *p) for s, p in zip(symbols, positions)))
    done = subprocess.run(["xtb", "start.xyz", "--ohess", "--chrg", "0", "--uhf", "0", "--alpb", "thf"], cwd=folder,
                          capture_output=True, text=True, timeout=300,
                          env={**os.environ, "OMP_NUM_THREADS": "1", "MKL_NUM_THREADS": "1"})
    assert done.returncode == 0, done.stderr
    line = [line for line in done.stdout.splitlines() if "TOTAL ENERGY" in line][-1]
    return float(line.split()[3])


@pytest.fixture(scope="module")
def four(tmp_path_factory):
    return scan(tmp_path_factory.mktemp("four") / "out", "--groups", "Li", "--conformers", "4", "--jobs", "2")


@pytest.fixture(scope="module")
def one(tmp_path_factory):
    return scan(tmp_path_factory.mktemp("one") / "out", "--groups", "Li", "--conformers", "1", "--jobs", "2")


def energy(folder, file):
    return float(manifest(folder)[file]["relax_energy_hartree"])


def test_the_free_molecule_is_the_lowest_of_its_conformers_relaxed_by_hand(four, tmp_path):
    symbols, geometries = conformers_by_hand(DME, 4)
    energies = [xtb_energy(tmp_path / str(k), symbols, g) for k, g in enumerate(geometries)]
    lowest = min(range(len(energies)), key=lambda k: (energies[k], k))
    row = manifest(four)["DME_base.com"]
    assert float(row["relax_energy_hartree"]) == pytest.approx(energies[lowest], abs=SAME_ENERGY)
    # The winner is named when no other conformer comes within the noise.
    if sorted(energies)[1] - energies[lowest] > 2 * SAME_ENERGY:
        assert row["conformers"] == "%d of %d" % (lowest + 1, len(geometries))
    else:
        assert row["conformers"].endswith(" of %d" % len(geometries))


def test_the_conformers_column_names_one_of_those_relaxed(four, one):
    rows = manifest(four)
    _, geometries = conformers_by_hand(DME, 4)
    for file in ("DME_base.com", "DME_O2_Li.com"):
        won, of, relaxed = rows[file]["conformers"].split(" ")
        assert of == "of" and int(relaxed) == len(geometries) and 1 <= int(won) <= int(relaxed), rows[file]
    # The isolated acid has one geometry; so has a molecule of one conformer.
    assert rows["acid_Li.com"]["conformers"] == ""
    assert all(row["conformers"] == "" for row in manifest(one).values())


def test_never_above_one_embedding(four, one):
    for file in ("DME_base.com", "DME_O2_Li.com"):
        assert energy(four, file) <= energy(one, file) + SAME_ENERGY, file


def test_the_search_finds_a_lower_free_molecule_than_one_embedding(one, tmp_path):
    # DME's first embedding relaxes to a minimum 1.6 kJ/mol above the lowest
    # that its ten default conformers reach (H+ only, to keep the run short).
    ten = scan(tmp_path / "ten", "--groups", "H", "--jobs", "2")
    gain = (energy(one, "DME_base.com") - energy(ten, "DME_base.com")) * HARTREE_KJ
    assert gain > 0.5, gain


def test_lithium_ends_chelated_by_both_oxygens(four, one):
    for folder in (four, one):
        row = manifest(folder)["DME_O2_Li.com"]
        assert row["relax_status"] == "converged" and row["coordination"] == "O2 O5", row


def test_the_same_folder_for_any_number_of_jobs(four, tmp_path):
    again = scan(tmp_path / "out", "--groups", "Li", "--conformers", "4", "--jobs", "1")

    def tree(folder):
        return {p.relative_to(folder).as_posix(): p.read_bytes() for p in sorted(folder.rglob("*"))
                if p.is_file() and p.name != "manifest.csv.lock"}

    assert tree(again) == tree(four)


@pytest.mark.parametrize("smiles", [DME, "CCOP(=O)(OCC)OCC", "CCCCCCO"])
def test_the_first_of_many_embeddings_is_the_one_of_one(smiles):
    # What makes the first embedded conformer the geometry of --conformers 1:
    # ETKDG seeds each conformer from the seed and its place.
    def embedded(count):
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = SEED
        params.numThreads = 1
        AllChem.EmbedMultipleConfs(mol, count, params)
        return mol.GetConformer(0).GetPositions()

    assert numpy.array_equal(embedded(1), embedded(10))
