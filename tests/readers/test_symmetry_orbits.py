"""The scan's symmetry classes are the automorphism orbits of the bond graph,
checked against RDKit on molecules embedded from SMILES: the drug-sized set of
bench/make_molecules.py, cage and ring molecules whose symmetry is easy to get
wrong, several molecules side by side in one frame, and the fixtures of
tests/fixtures/molecules.

The orbits are computed here independently of the program: every
automorphism of the graph (atoms coloured by element, every bond a plain
single bond, as the program's bond graph has no bond orders) is listed by
RDKit's substructure match of the graph onto itself, and the orbit of an atom
is the set of its images. RDKit's canonical ranking without tie-breaking
(graph invariants only) serves as a second check: an orbit never spans two
ranks. Cuneane shows what the listing of automorphisms adds: refinement by
the neighbours' classes alone puts its eight carbons in one class, where the
orbits are 2 + 2 + 4.

The program's classes come from `scan --sites all --all-equivalent`: the
manifest lists each heavy atom's class in `equivalent_sites`.
"""

import csv
import io
import subprocess
import sys

import pytest

import jobs

sys.path.insert(0, str(jobs.SOURCE_DIR / "bench"))
sys.path.insert(0, str(jobs.SOURCE_DIR / "tests" / "fixtures" / "molecules"))
import from_smiles  # noqa: E402
import make_molecules  # noqa: E402

from rdkit import Chem  # noqa: E402
from rdkit.Chem import AllChem  # noqa: E402

# Graphs whose orbits refinement by neighbour counts gets wrong, or that are
# highly symmetric; each embeds with RDKit.
CAGES_AND_RINGS = [
    ("cuneane", "C12C3C1C1C4C3C2C14"),
    ("cubane", "C12C3C4C1C5C2C3C45"),
    ("adamantane", "C1C2CC3CC1CC(C2)C3"),
    ("spirononane", "C1CCC2(C1)CCCC2"),
    ("decalin", "C1CCC2CCCCC2C1"),
    ("naphthalene", "c1ccc2ccccc2c1"),
    ("triazine", "c1ncncn1"),
    ("biphenyl", "c1ccc(cc1)-c1ccccc1"),
    ("triptycene", "c1ccc2c(c1)C1c3ccccc3C2c2ccccc21"),
    ("twelve_crown_four", "C1COCCOCCOCCO1"),
    ("bicyclooctane", "C1CC2CCC1CC2"),
]

# Molecules side by side in one frame, 15 Angstrom apart along x: a six-ring
# beside two three-rings is a regular graph that neighbour counts can not
# split; the crown ethers are the fixture's pair.
SIDE_BY_SIDE = [
    ("cyclohexane_and_two_cyclopropanes", ["C1CCCCC1", "C1CC1", "C1CC1"]),
    ("crown_ethers", ["C1COCCOCCOCCO1", "C1COCCOCCOCCOCCO1"]),
    ("pyridine_and_pyrimidine", ["c1ccncc1", "c1cncnc1"]),
]

MAX_MATCHES = 200000


def embedded(smiles, seed=11):
    molecule = Chem.AddHs(Chem.MolFromSmiles(smiles))
    assert AllChem.EmbedMolecule(molecule, randomSeed=seed) == 0, smiles
    AllChem.MMFFOptimizeMolecule(molecule, maxIters=2000)
    return molecule


def plain_graph(molecule):
    """The heavy atoms, every bond single, each atom marked by its element
    and its number of hydrogens (held in the isotope field, which the match
    compares when it is set): the program's bond graph less its hydrogens.
    A hydrogen is a leaf on one heavy atom, so the heavy atoms' orbits are
    the same, and the hydrogens' own swaps (2 for each CH2) drop out of the
    count of automorphisms."""
    plain = Chem.RWMol()
    index = {}
    for atom in molecule.GetAtoms():
        if atom.GetAtomicNum() == 1:
            continue
        a = Chem.Atom(atom.GetAtomicNum())
        a.SetNoImplicit(True)
        a.SetIsotope(1 + sum(1 for n in atom.GetNeighbors() if n.GetAtomicNum() == 1))
        index[atom.GetIdx()] = plain.AddAtom(a)
    for bond in molecule.GetBonds():
        i, j = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        if i in index and j in index:
            plain.AddBond(index[i], index[j], Chem.BondType.SINGLE)
    graph = plain.GetMol()
    graph.UpdatePropertyCache(strict=False)
    return graph, sorted(index, key=index.get)


def side_by_side(smileses):
    """One molecule of the parts, each embedded alone and moved 15 A along x."""
    combined = None
    for k, smiles in enumerate(smileses):
        part = embedded(smiles)
        conformer = part.GetConformer()
        for i in range(part.GetNumAtoms()):
            p = conformer.GetAtomPosition(i)
            conformer.SetAtomPosition(i, (p.x + 15.0 * k, p.y, p.z))
        combined = part if combined is None else Chem.CombineMols(combined, part)
    return combined


def orbits(graph):
    """Atom index -> frozenset of its images under every automorphism."""
    matches = graph.GetSubstructMatches(graph, uniquify=False, useChirality=False, maxMatches=MAX_MATCHES)
    assert 0 < len(matches) < MAX_MATCHES, "automorphisms not listed in full"
    images = [set() for _ in range(graph.GetNumAtoms())]
    for match in matches:
        for i, j in enumerate(match):
            images[i].add(j)
    return [frozenset(s) for s in images]


def xyz(name, molecule):
    conformer = molecule.GetConformer()
    lines = [str(molecule.GetNumAtoms()), name]
    for i, atom in enumerate(molecule.GetAtoms()):
        p = conformer.GetAtomPosition(i)
        lines.append("%-2s %14.8f %14.8f %14.8f" % (atom.GetSymbol(), p.x, p.y, p.z))
    return "\n".join(lines) + "\n"


def program_classes(tmp_path, name, text):
    """Heavy atom index (0-based) -> frozenset of its class, from the manifest."""
    path = tmp_path / (name + ".xyz")
    path.write_text(text)
    done = subprocess.run([jobs.BINARY, "scan", "--dry-run", "--no-references", "--groups", "H", "--sites", "all",
                           "--all-equivalent", str(path)], capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr.decode()
    classes = {}
    for row in csv.DictReader(io.StringIO(done.stdout.decode(), newline="")):
        members = frozenset(int(n) - 1 for n in row["equivalent_sites"].split())
        classes[int(row["site"]) - 1] = members
    return classes


def fixture_molecules():
    """(name, graph from SMILES, XYZ text of the kept file): the fixture files
    hold the atoms in the order RDKit gives them, hydrogens added."""
    found = []
    for name, (smiles, _) in from_smiles.MOLECULES.items():
        found.append((name, Chem.AddHs(Chem.MolFromSmiles(smiles)), fixture_text(name)))
    for name, (smileses, _, _) in from_smiles.PAIRS.items():
        combined = None
        for smiles in smileses:
            part = Chem.AddHs(Chem.MolFromSmiles(smiles))
            combined = part if combined is None else Chem.CombineMols(combined, part)
        found.append((name, combined, fixture_text(name)))
    return found


def generated_molecules():
    """(name, molecule, XYZ text) embedded here."""
    found = [(name, embedded(smiles)) for name, smiles in CAGES_AND_RINGS]
    found += [(name, side_by_side(parts)) for name, parts in SIDE_BY_SIDE]
    seen = set()
    for name, smiles in make_molecules.SMILES:
        if smiles not in seen:
            seen.add(smiles)
            found.append((name, embedded(smiles, seed=3)))
    return [(name, molecule, xyz(name, molecule)) for name, molecule in found]


def fixture_text(name):
    return (jobs.SOURCE_DIR / "tests" / "fixtures" / "molecules" / (name + ".xyz")).read_text()


def heavy_orbits(graph, atoms):
    """Atom index in the molecule -> its orbit, as molecule indices."""
    return {atoms[i]: frozenset(atoms[j] for j in o) for i, o in enumerate(orbits(graph))}


@pytest.mark.parametrize("name,molecule,text", fixture_molecules() + generated_molecules(),
                         ids=lambda v: v if isinstance(v, str) and "\n" not in v else "")
def test_classes_are_the_orbits(tmp_path, name, molecule, text):
    graph, atoms = plain_graph(molecule)
    expected = heavy_orbits(graph, atoms)
    assert program_classes(tmp_path, name, text) == expected

    # Graph invariants alone never split an orbit.
    ranks = dict(zip(atoms, Chem.CanonicalRankAtoms(graph, breakTies=False)))
    for i, orbit in expected.items():
        assert {ranks[j] for j in orbit} == {ranks[i]}


def refined_classes(graph):
    """Classes by element and hydrogen count, refined by the multiset of the
    neighbours' classes until they stop splitting."""
    classes = [(a.GetAtomicNum(), a.GetIsotope()) for a in graph.GetAtoms()]
    while True:
        signatures = [(classes[a.GetIdx()], tuple(sorted(classes[n.GetIdx()] for n in a.GetNeighbors())))
                      for a in graph.GetAtoms()]
        numbers = {s: k for k, s in enumerate(sorted(set(signatures)))}
        refined = [numbers[s] for s in signatures]
        if len(set(refined)) == len(set(classes)):
            return refined
        classes = refined


def test_cuneane_carbons_fall_in_orbits_of_two_two_and_four(tmp_path):
    smiles = from_smiles.MOLECULES["cuneane"][0]
    graph, _ = plain_graph(Chem.AddHs(Chem.MolFromSmiles(smiles)))
    classes = program_classes(tmp_path, "cuneane", fixture_text("cuneane"))
    sizes = sorted(len(c) for c in set(classes.values()))
    assert sizes == [2, 2, 4]
    # Every carbon has three carbon neighbours and one hydrogen: refinement
    # by the neighbours' classes alone never splits them.
    assert len(set(refined_classes(graph))) == 1


def test_crown_ether_oxygens_are_two_classes(tmp_path):
    classes = program_classes(tmp_path, "crown_ethers", fixture_text("crown_ethers"))
    text = fixture_text("crown_ethers").splitlines()[2:]
    oxygens = [i for i, line in enumerate(text) if line.split()[0] == "O"]
    assert len(oxygens) == 9
    oxygen_classes = {classes[i] for i in oxygens}
    assert sorted(len(c) for c in oxygen_classes) == [4, 5]
