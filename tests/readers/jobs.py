"""Decks, runs and a plain reading of the job files, for the reader tests.

Everything here is written from the input format and the job file layout
alone; nothing is taken from the program under test except the job files it
writes. The program is found through the environment: ADDUCTPREP_BIN (the
built binary) and ADDUCTPREP_SOURCE_DIR (the source tree, for examples/).
"""

import functools
import math
import os
import pathlib
import re
import subprocess
import tempfile

BINARY = os.environ.get("ADDUCTPREP_BIN", "")
SOURCE_DIR = pathlib.Path(os.environ.get("ADDUCTPREP_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# Distance from the site atom to the added proton, lithium or boron, in
# Angstrom, by the site's element (the same for every coordination a table
# serves).
BOND_LENGTH = {
    "H": {"O": 0.96, "C": 1.1, "N": 1.0, "S": 1.31, "P": 1.35, "Cl": 1.5, "B": 1.2, "Si": 1.1},
    "Li": {"O": 1.89, "C": 2.0, "N": 1.93, "S": 2.24, "P": 2.28, "Cl": 2.0, "B": 2.11, "Si": 2.0},
    "BH3": {"O": 1.54, "C": 2.0, "N": 1.58, "S": 1.89, "P": 1.93, "Cl": 2.0, "B": 2.11, "Si": 2.0},
    "BF3": {"O": 1.54, "C": 2.0, "N": 1.58, "S": 1.89, "P": 1.93, "Cl": 2.0, "B": 2.11, "Si": 2.0},
}
# Boron to its substituents in the BH3 and BF3 groups.
SUBSTITUENT = {"BH3": ("H", 1.18), "BF3": ("F", 1.46)}
TETRAHEDRAL_DEGREES = math.degrees(math.acos(-1.0 / 3.0))  # 109.4712206...

ATOMIC_NUMBER = {"H": 1, "Li": 3, "B": 5, "C": 6, "N": 7, "O": 8, "F": 9, "Si": 14, "P": 15, "S": 16,
                 "Cl": 17, "Br": 35}

# Every printed coordinate is the true value rounded to 7 decimals, so it is
# within 5e-8 of it; a distance between two printed points is then within
# 2 * 5e-8 * sqrt(3) of the true distance. Distances are checked to 1e-6 plus
# that rounding slack.
ROUNDING_SLACK = 2 * 5e-8 * math.sqrt(3)
DISTANCE_TOLERANCE = 1e-6 + ROUNDING_SLACK
ANGLE_TOLERANCE_DEGREES = 1e-4


# ---- decks ---------------------------------------------------------------

class Deck:
    """One input deck: the molecule and the control values."""

    def __init__(self, atoms, run_mode, site, removal, group, name, nproc=8, solvent=1, title="molecule"):
        self.atoms = atoms            # [(symbol, (x, y, z)), ...]
        self.run_mode = run_mode
        self.site = site              # 1-based
        self.removal = removal
        self.group = group
        assert len(name) <= 25, "a job file name is cut to 25 characters"
        self.name = name              # job file name
        self.chk = name.rsplit(".", 1)[0] + ".chk"
        self.nproc = nproc
        self.solvent = solvent
        self.title = title
        self.text = None              # the deck as given (examples), else built
        self.options = ()             # command-line options of the run

    def render(self):
        if self.text is not None:
            return self.text
        lines = [str(len(self.atoms)), self.title]
        lines += ["%-2s %12.6f %12.6f %12.6f" % (s, *xyz) for s, xyz in self.atoms]
        lines += ["run mode", str(self.run_mode), "", "site atom", str(self.site), "",
                  "removal atom", str(self.removal), "", "group", self.group, "", "files",
                  self.name, self.chk, str(self.nproc), str(self.solvent)]
        return "\n".join(lines) + "\n"

    def site_position(self):
        # The deck's coordinates as the program reads them: the decimal text.
        return self.atoms[self.site - 1][1]


def _value_tokens(lines, at):
    """Tokens of the next non-blank line from index `at`: (tokens, next index)."""
    while not lines[at].strip():
        at += 1
    return [t for t in re.split(r"[\s,]+", lines[at].strip()) if t], at + 1


def parse_deck(text):
    """A plain well-formed deck (as in examples/) read step by step."""
    lines = text.splitlines()
    tokens, at = _value_tokens(lines, 0)
    count = int(tokens[0])
    at += 1  # title
    atoms = []
    for _ in range(count):
        tokens, at = _value_tokens(lines, at)
        atoms.append((tokens[0][:2], tuple(float(t.replace("D", "E").replace("d", "e")) for t in tokens[1:4])))
    values = []
    for skips in (1, 2, 2, 2, 2, 0, 0, 0):  # labels before run mode, site, removal, group, names, ...
        at += skips
        tokens, at = _value_tokens(lines, at)
        values.append(tokens[0].strip("'\""))
    run_mode, site, removal, group, name, chk, nproc, solvent = values
    deck = Deck(atoms, int(run_mode), int(site), int(removal), group, name, int(nproc), int(solvent))
    deck.chk = chk
    deck.text = text
    return deck


# ---- generated molecules -------------------------------------------------

def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def _add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def _scale(a, f):
    return tuple(x * f for x in a)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def _norm(a):
    return math.sqrt(_dot(a, a))


def _unit(a):
    return _scale(a, 1.0 / _norm(a))


def tetrahedral(centre, towards, bond, turn=0.0):
    """The three points at `bond` from `centre` completing a tetrahedron with
    the direction `towards` (a unit vector), turned by `turn` degrees."""
    u = _unit(towards)
    helper = (1.0, 0.0, 0.0) if abs(u[0]) < 0.9 else (0.0, 1.0, 0.0)
    e1 = _unit(_cross(u, helper))
    e2 = _cross(u, e1)
    theta = math.acos(-1.0 / 3.0)
    points = []
    for k in range(3):
        phi = math.radians(turn + 120.0 * k)
        d = _add(_scale(u, math.cos(theta)),
                 _scale(_add(_scale(e1, math.cos(phi)), _scale(e2, math.sin(phi))), math.sin(theta)))
        points.append(_add(centre, _scale(d, bond)))
    return points


def methanol():
    # C 1, O 2, methyl hydrogens 3 to 5, hydroxyl hydrogen 6.
    return [("C", (-0.046, 0.663, 0.0)), ("O", (-0.046, -0.756, 0.0)), ("H", (-1.086, 0.975, 0.0)),
            ("H", (0.437, 1.071, 0.89)), ("H", (0.437, 1.071, -0.89)), ("H", (0.866, -1.048, 0.0))]


def methylamine():
    # N 1 with two hydrogens (2, 3) and the carbon 4 with three (5 to 7).
    n, c = (0.0, 0.0, 0.0), (0.0, 0.0, -1.47)
    nh = tetrahedral(n, (0.0, 0.0, -1.0), 1.01)[:2]
    ch = tetrahedral(c, (0.0, 0.0, 1.0), 1.09, turn=60.0)
    return [("N", n)] + [("H", p) for p in nh] + [("C", c)] + [("H", p) for p in ch]


def dimethylamine():
    # N 1 with one hydrogen (2) and two methyl groups (carbons 3 and 7).
    n = (0.0, 0.0, 0.0)
    c1, c2, h = tetrahedral(n, (0.0, 0.0, 1.0), 1.0)
    c1, c2, h = _scale(c1, 1.46), _scale(c2, 1.46), _scale(h, 1.01)
    atoms = [("N", n), ("H", h)]
    for c in (c1, c2):
        atoms += [("C", c)] + [("H", p) for p in tetrahedral(c, _sub(n, c), 1.09, turn=60.0)]
    return atoms


def ethane():
    # Carbon 1 with three hydrogens (2 to 4), carbon 5 with three (6 to 8).
    c1, c2 = (0.0, 0.0, 0.0), (0.0, 0.0, 1.54)
    return ([("C", c1)] + [("H", p) for p in tetrahedral(c1, (0.0, 0.0, 1.0), 1.09)] + [("C", c2)] +
            [("H", p) for p in tetrahedral(c2, (0.0, 0.0, -1.0), 1.09, turn=60.0)])


def isobutane():
    # The central carbon 1 with its hydrogen 2 and three methyl groups.
    c = (0.0, 0.0, 0.0)
    atoms = [("C", c), ("H", (0.0, 0.0, 1.09))]
    for m in tetrahedral(c, (0.0, 0.0, 1.0), 1.54):
        atoms += [("C", m)] + [("H", p) for p in tetrahedral(m, _sub(c, m), 1.09, turn=60.0)]
    return atoms


def _rounded(atoms):
    # The deck holds 6 decimals: the site position the program sees is the
    # rounded one.
    return [(s, tuple(round(v, 6) for v in xyz)) for s, xyz in atoms]


GROUPS = ("H", "Li", "BH3", "BF3")


def generated_decks():
    """(id, deck, expectation) for every group and run mode on methanol, and
    every group on sites of other coordinations."""
    cases = []
    modes = [
        # (label, run mode, site, removal, removed atom)
        ("add", 0, 2, 0, None),
        ("remove", 1, 2, 2, 6),
        ("replace", 2, 2, 2, 6),
        ("remove-other", 2, 2, 1, 3),  # the group on the oxygen, a hydrogen off the carbon
    ]
    for group in GROUPS:
        for label, mode, site, removal, removed in modes:
            name = "meoh_%s_%s.com" % (group.lower(), label.replace("remove", "rm"))
            deck = Deck(_rounded(methanol()), mode, site, removal, group, name, title="methanol")
            cases.append(("methanol-%s-%s" % (group, label), deck, {"removed": removed}))
    others = [
        ("methylamine-N", methylamine(), 1),      # one heavy neighbour, two hydrogens
        ("dimethylamine-N", dimethylamine(), 1),  # two heavy neighbours, one hydrogen
        ("ethane-C", ethane(), 1),                # one heavy neighbour, three hydrogens
        ("isobutane-C", isobutane(), 1),          # three heavy neighbours, one hydrogen
    ]
    for label, atoms, site in others:
        for group in GROUPS:
            name = "%s_%s.com" % (label.lower().replace("-", "_"), group.lower())
            deck = Deck(_rounded(atoms), 0, site, 0, group, name, nproc=4, solvent=2, title=label)
            cases.append(("%s-%s-add" % (label, group), deck, {"removed": None}))
    return cases


def _small_bases():
    """Sites with hydrogens and no heavy neighbour: (label, atoms, site, groups)."""
    def bent(bond, angle):
        h = math.radians(angle) / 2.0
        return [(bond * math.sin(h), bond * math.cos(h), 0.0), (-bond * math.sin(h), bond * math.cos(h), 0.0)]
    ammonia = [("N", (0.0, 0.0, 0.0))] + [("H", p) for p in tetrahedral((0.0, 0.0, 0.0), (0.0, 0.0, 1.0), 1.01)]
    water = [("O", (0.0, 0.0, 0.0))] + [("H", p) for p in bent(0.957, 104.5)]
    sulfide = [("S", (0.0, 0.0, 0.0))] + [("H", p) for p in bent(1.336, 92.1)]
    hcl = [("H", (0.0, 0.0, 0.0)), ("Cl", (0.0, 0.0, 1.275))]
    return [("ammonia-N", ammonia, 1), ("water-O", water, 1), ("hydrogen-sulfide-S", sulfide, 1),
            ("hcl-Cl", hcl, 2)]


def bare_site_decks():
    """Every group and the anion on the small bases, run with --bare-sites."""
    cases = []
    for label, atoms, site in _small_bases():
        stem = label.split("-")[0][:8]
        for group in GROUPS:
            deck = Deck(_rounded(atoms), 0, site, 0, group, "bare_%s_%s.com" % (stem, group.lower()), title=label)
            deck.options = ("--bare-sites",)
            cases.append(("bare-%s-%s-add" % (label, group), deck, {}))
        deck = Deck(_rounded(atoms), 1, site, site, "H", "bare_%s_anion.com" % stem, title=label)
        deck.options = ("--bare-sites",)
        cases.append(("bare-%s-anion" % label, deck, {}))
    return cases


def example_decks():
    return [("example-" + p.stem, parse_deck(p.read_text()), {})
            for p in sorted((SOURCE_DIR / "examples").glob("*.inp"))]


def all_cases():
    return example_decks() + generated_decks() + bare_site_decks()


# ---- runs ----------------------------------------------------------------

class Run:
    def __init__(self, status, stdout, stderr, files):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.files = files  # name -> bytes


@functools.lru_cache(maxsize=None)
def _run_text(text, options=()):
    assert BINARY, "ADDUCTPREP_BIN is not set"
    with tempfile.TemporaryDirectory() as work:
        done = subprocess.run([BINARY, *options], input=text.encode(), cwd=work, capture_output=True, timeout=60)
        files = {p.name: p.read_bytes() for p in pathlib.Path(work).iterdir()}
    return Run(done.returncode, done.stdout.decode(), done.stderr.decode(), files)


def run(deck):
    return _run_text(deck.render(), tuple(deck.options))


# ---- plain reading of a job file ------------------------------------------

class FirstJob:
    """The first job of a job file, read by its fixed layout."""

    def __init__(self, text):
        self.text = text.split("--Link1--\n")[0]
        lines = self.text.split("\n")
        self.link0 = lines[0:3]
        charge_line = lines[7].split()
        self.charge, self.multiplicity = int(charge_line[0]), int(charge_line[1])
        self.atoms = []  # [(symbol, (x, y, z)), ...] as printed
        for line in lines[8:]:
            if not line.strip():
                break
            width = len(line) - 54  # 1 or 2 columns of symbol
            assert width in (1, 2), "not an atom line: %r" % line
            fields = [line[width + 4 + 18 * k: width + 18 + 18 * k] for k in range(3)]
            self.atoms.append((line[:width].strip(), tuple(float(f) for f in fields)))


def distance(a, b):
    return _norm(_sub(a, b))


def angle_degrees(a, centre, b):
    u, v = _sub(a, centre), _sub(b, centre)
    c = _dot(u, v) / (_norm(u) * _norm(v))
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def cross(a, b):
    return _cross(a, b)


def sub(a, b):
    return _sub(a, b)


def unit(a):
    return _unit(a)
