#!/usr/bin/env python3
"""Reference model of adductprep, used to cross-check the C++ program.

Usage:
    python3 tests/oracle/oracle.py [--bare-sites] < deck > expected.com 2> expected.msgs

With --bare-sites, a site with hydrogens but no heavy neighbour lets its
lowest-numbered hydrogen stand in for the heavy neighbour.

Reads one well-formed deck on standard input.
  - standard output: the exact bytes of the job file the program writes
    (nothing when the run stops before the job file);
  - standard error: the exact bytes the program writes on its own standard
    output (message records), followed, when the run writes "error.dat", by
    a line "error.dat:" and that file's exact content.
Always exits with status 0.

Standard library only; all arithmetic in IEEE doubles, in the same order of
operations as the program.
"""

import math
import sys


# ---------------------------------------------------------------------------
# Run termination and message sinks
# ---------------------------------------------------------------------------

class Stop(Exception):
    """The plain stop: end of run, exit status 0."""


MSG = []          # lines the program writes on its standard output
ERRORDAT = []     # lines of error.dat (None of them unless written)
JOB = []          # lines of the job file


def pad(text, width):
    """Blank-pad on the right / cut to a fixed width."""
    return (text + " " * width)[:width]


def teq(a, b):
    """Text equality: shorter one extended with blanks, case-sensitive."""
    n = max(len(a), len(b))
    return a.ljust(n) == b.ljust(n)


# ---------------------------------------------------------------------------
# Free-form record writer
# ---------------------------------------------------------------------------

def fmt_int(v):
    return "%12d" % v


def fmt_real(v):
    if v != v:
        return "NaN".rjust(24)
    if math.isinf(v):
        return ("Infinity" if v > 0 else "-Infinity").rjust(24)
    if v != 0.0:
        e = int(("%.14e" % abs(v)).split("e")[1])
        if -1 <= e < 15:
            return ("%#.*f" % (14 - e, v)).rjust(19) + " " * 5
    m, ex = ("%.15e" % v).split("e")
    ex = int(ex)
    return (m + "E" + ("+" if ex >= 0 else "-") + "%03d" % abs(ex)).rjust(24)


def record(items):
    """Compose the lines of one free-form record.

    items: list of ('t', text) / ('i', int) / ('r', float)."""
    lines = []
    line = ""
    prev = None
    for kind, val in items:
        if kind == "t":
            if line == "" or prev in ("i", "r"):
                prefix = " "
            else:
                prefix = ""
            if line != "" and len(line) + len(prefix) + len(val) > 80:
                lines.append(line)
                line = ""
                prefix = " "
            piece = prefix + val
            while len(line) + len(piece) > 80:
                room = 80 - len(line)
                line += piece[:room]
                lines.append(line)
                line = ""
                piece = " " + piece[room:]
            line += piece
        else:
            field = fmt_int(val) if kind == "i" else fmt_real(val)
            if line != "" and len(line) + len(field) > 80:
                lines.append(line)
                line = ""
            line += field
        prev = kind
    lines.append(line)
    return lines


def msg(*items):
    MSG.extend(record(list(items)))


def T(s):
    return ("t", s)


def I(v):
    return ("i", v)


def R(v):
    return ("r", v)


# ---------------------------------------------------------------------------
# Fixed-layout atom lines
# ---------------------------------------------------------------------------

def fmt_coord(v):
    if v != v:
        return "NaN".rjust(14)
    if math.isinf(v):
        return ("Infinity" if v > 0 else "-Infinity").rjust(14)
    s = "%.7f" % v
    if s == "-0.0000000":
        s = "0.0000000"
    if len(s) > 14:
        s = "*" * 14
    return s.rjust(14)


def atom_line(symbol, width, p):
    return (pad(symbol, width) + "    " + fmt_coord(p[0]) + "    "
            + fmt_coord(p[1]) + "    " + fmt_coord(p[2]))


# ---------------------------------------------------------------------------
# Input reading (simple free-form reads)
# ---------------------------------------------------------------------------

class Reader:
    def __init__(self, text):
        self.lines = text.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        self.pos = 0

    def skip(self):
        if self.pos >= len(self.lines):
            raise EOFError
        self.pos += 1

    @staticmethod
    def tokens(line):
        out = []
        i = 0
        n = len(line)
        while i < n:
            ch = line[i]
            if ch in " \t,":
                i += 1
                continue
            if ch in "'\"":
                q = ch
                i += 1
                buf = ""
                while i < n:
                    if line[i] == q:
                        if i + 1 < n and line[i + 1] == q:
                            buf += q
                            i += 2
                            continue
                        i += 1
                        break
                    buf += line[i]
                    i += 1
                out.append(buf)
                continue
            j = i
            while j < n and line[j] not in " \t,":
                j += 1
            out.append(line[i:j])
            i = j
        return out

    def values(self, count):
        got = []
        while len(got) < count:
            if self.pos >= len(self.lines):
                raise EOFError
            toks = self.tokens(self.lines[self.pos].rstrip("\r"))
            self.pos += 1
            got.extend(toks)
        return got[:count]


def to_real(tok):
    t = tok
    for ch in "dDqQ":
        t = t.replace(ch, "E")
    return float(t)


def to_int(tok):
    try:
        return int(tok)
    except ValueError:
        return int(to_real(tok))  # real form: truncate toward zero


# ---------------------------------------------------------------------------
# Vector helpers (stated order of operations)
# ---------------------------------------------------------------------------

def vsub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def vadd(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def vscale(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def vneg(a):
    return (-a[0], -a[1], -a[2])


def dot(a, b):
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1],
            a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0])


def length(v):
    return math.sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2])


def fdiv(a, b):
    """IEEE division (Python raises on /0)."""
    try:
        return a / b
    except ZeroDivisionError:
        if a != a or a == 0.0:
            return math.nan
        neg = (math.copysign(1.0, a) < 0) != (math.copysign(1.0, b) < 0)
        return -math.inf if neg else math.inf


def unit(v):
    n = length(v)
    return (fdiv(v[0], n), fdiv(v[1], n), fdiv(v[2], n))


def distance(x1, y1, z1, x2, y2, z2):
    dx = x1 - x2
    dy = y1 - y2
    dz = z1 - z2
    return math.sqrt((dx * dx + dy * dy) + dz * dz)


def safe_acos(q):
    if q != q:
        return math.nan
    if q > 1.0:
        q = 1.0
    elif q < -1.0:
        q = -1.0
    return math.acos(q)


# ---------------------------------------------------------------------------
# Chemical tables
# ---------------------------------------------------------------------------

_LIMIT_ELEMENTS = ["H", "B", "C", "N", "O", "F", "Si", "P", "S", "Cl"]
_LIMIT_ROWS = [
    [0.9, 1.2, 1.2, 1.3, 1.5, 1.4, 1.6, 1.5, 1.5, 1.6],
    [1.2, 1.8, 1.72, 1.8, 1.7, 1.5, 2.1, 2.04, 1.6, 1.7],
    [1.2, 1.72, 1.66, 1.56, 1.52, 1.44, 2.1, 1.95, 1.94, 1.85],
    [1.3, 1.8, 1.56, 1.7, 1.45, 1.4, 2.04, 1.8, 1.8, 1.9],
    [1.5, 1.7, 1.52, 1.45, 1.8, 1.4, 2.2, 1.8, 1.9, 2.0],
    [1.4, 1.5, 1.44, 1.4, 1.4, 1.9, 2.2, 1.9, 2.0, 2.1],
    [1.6, 2.1, 2.1, 2.04, 2.2, 2.2, 2.3, 2.3, 2.25, 2.4],
    [1.5, 2.04, 1.95, 1.8, 1.8, 1.9, 2.3, 2.3, 2.1, 2.3],
    [1.5, 1.6, 1.94, 1.8, 1.9, 2.0, 2.25, 2.1, 2.1, 2.2],
    [1.6, 1.7, 1.85, 1.9, 2.0, 2.1, 2.4, 2.3, 2.2, 2.3],
]


# Atomic numbers: the periodic table in order, Z = position + 1.
_PERIODIC = ("H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe "
             "Co Ni Cu Zn Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In "
             "Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf "
             "Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm "
             "Bk Cf Es Fm Md No Lr Rf Db Sg Bh Hs Mt Ds Rg Cn Nh Fl Mc Lv Ts Og").split()


def atomic_number(sym):
    """Z of a symbol as written (blanks dropped, letter case ignored), or None."""
    key = sym.strip().lower()
    for k, e in enumerate(_PERIODIC):
        if e.lower() == key:
            return k + 1
    return None


def multiplicity(symbols, charge):
    """2 for an odd number of electrons, else 1; 1 when a symbol is unknown."""
    electrons = -charge
    for sym in symbols:
        z = atomic_number(sym)
        if z is None:
            return 1
        electrons += z
    return 2 if electrons % 2 else 1


def _elem_index(sym):
    for k, e in enumerate(_LIMIT_ELEMENTS):
        if teq(sym, e):
            return k
    return -1


def upperlimit(sym1, sym2):
    """sym1 is a 2-character symbol; sym2 is 2 characters or the literal 'H'."""
    i = _elem_index(sym1)
    j = _elem_index(sym2)
    if i < 0 or j < 0:
        msg(T("this type of bond is not defined"), T(sym1), T(sym2))
        return 0.0
    return _LIMIT_ROWS[i][j]


_COMMON_KEYS = {
    "O": [(1, 0), (1, 1), (2, 0)],
    "C": [(1, 0), (1, 2), (1, 3), (2, 0), (2, 1), (2, 2), (3, 0), (3, 1)],
    "N": [(1, 0), (1, 1), (1, 2), (2, 0), (2, 1), (3, 0)],
    "S": [(1, 0), (1, 1), (1, 3), (2, 0), (2, 1), (2, 2), (3, 0), (3, 1),
          (4, 0)],
    "Cl": [(1, 0), (2, 0)],
    "B": [(1, 0), (1, 1), (2, 0), (2, 1), (3, 0)],
    "Si": [(1, 0), (1, 2), (1, 3), (2, 0), (2, 1), (2, 2), (3, 0), (3, 1)],
}
_P_KEYS = {
    "H": [(1, 2), (2, 0), (2, 1), (3, 0)],
    "BH3": [(1, 2), (2, 0), (2, 1), (3, 0)],
    "BF3": [(1, 1), (1, 2), (2, 0), (2, 1), (3, 0)],
    "Li": [(1, 1), (2, 0)],
}
_LENGTHS = {  # site: (H, Li, BH3, BF3)
    "O": (0.96, 1.89, 1.54, 1.54),
    "C": (1.1, 2.0, 2.0, 2.0),
    "N": (1.0, 1.93, 1.58, 1.58),
    "S": (1.31, 2.24, 1.89, 1.89),
    "P": (1.35, 2.28, 1.93, 1.93),
    "Cl": (1.5, 2.0, 2.0, 2.0),
    "B": (1.2, 2.11, 2.11, 2.11),
    "Si": (1.1, 2.0, 2.0, 2.0),
}
_GROUP_COLUMN = {"H": 0, "Li": 1, "BH3": 2, "BF3": 3}
_GROUP_MESSAGE = {
    "H": "check library XHdistance",
    "Li": "check library XLIdistance",
    "BH3": "check library XBH3distance",
    "BF3": "check library XBF3distance",
}


def group_name(elementtoadd):
    for g in ("H", "Li", "BH3", "BF3"):
        if teq(elementtoadd, g):
            return g
    return None


def bond_length_table(group, site_sym, heavy, hyd):
    length_ = 0.0
    for sym in _LENGTHS:
        if not teq(site_sym, sym):
            continue
        keys = _P_KEYS[group] if sym == "P" else _COMMON_KEYS[sym]
        if (heavy, hyd) in keys:
            length_ = _LENGTHS[sym][_GROUP_COLUMN[group]]
    if abs(length_) <= 1e-15:
        msg(T(_GROUP_MESSAGE[group]), T(site_sym), I(heavy), I(hyd))
        raise Stop
    return length_


_ELECTRONEG = {"F": 3.98, "O": 3.44, "Cl": 3.16, "N": 3.04, "Br": 2.96,
               "S": 2.58, "P": 2.19}


def electronegativity(sym):
    for e, v in _ELECTRONEG.items():
        if teq(sym, e):
            return v
    return 0.0


def alfa_function(elements, cart, p):
    total = 0.0
    for k in range(len(elements)):
        if teq(elements[k], "H"):
            continue
        c = cart[k]
        d = distance(c[0], c[1], c[2], p[0], p[1], p[2])
        if d > 10.0:
            continue
        if d == 0.0:
            continue
        total = total + fdiv(electronegativity(elements[k]), d * d)
    return total


# ---------------------------------------------------------------------------
# Template rotations
# ---------------------------------------------------------------------------

TEMPLATE_METHYL = (
    (0.5133329033851624, 0.7259626984596252, 1.2574050426483154),
    (1.5833329558372498, 0.7259626984596252, 1.2574050426483154),
    (0.15666571259498596, 1.7347682118415833, 1.2574050426483154),
    (0.15666627883911133, 0.22155964374542236, 2.131056249141693),
)
_BORON = (0.5498591661453247, 0.7763000279664993, 1.348151795566082)
TEMPLATE_BH3 = (
    _BORON,
    (1.6682950258255005, 0.46177829802036285, 1.554494321346283),
    (0.49388647079467773, 1.9429971724748611, 1.180566817522049),
    (-0.11937153339385986, 0.4792966991662979, 2.2735270261764526),
)
TEMPLATE_BF3 = (
    _BORON,
    (0.480604887008667, 2.219840720295906, 1.1408008933067322),
    (1.93368661403656, 0.3871460258960724, 1.6034569591283798),
    (-0.27817201614379883, 0.40882132947444916, 2.493107557296753),
)


def matvec(m, v):
    return tuple((m[i][0] * v[0] + m[i][1] * v[1]) + m[i][2] * v[2]
                 for i in range(3))


def template_rotation(template, target, base):
    c1_temp = vadd(base, template[0])
    h_temp = [vadd(base, template[k]) for k in (1, 2, 3)]
    v1 = vsub(c1_temp, base)
    v2 = vsub(target, base)
    a = cross(v1, v2)
    alen = length(a)
    q = fdiv(fdiv(dot(v1, v2), length(v1)), length(v2))
    if q == q:
        q = min(1.0, max(-1.0, q))
    def half_turn():
        # antiparallel: half-turn about an axis perpendicular to v1
        comps = [abs(v1[0]), abs(v1[1]), abs(v1[2])]
        m = comps.index(min(comps))
        e = [0.0, 0.0, 0.0]
        e[m] = 1.0
        k = unit(cross(v1, tuple(e)))
        return [[2.0 * k[i] * k[j] - (1.0 if i == j else 0.0)
                 for j in range(3)] for i in range(3)]

    if alen == 0.0:
        if q < 0.0:
            rot = half_turn()
        else:
            rot = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
    else:
        kx, ky, kz = (fdiv(a[0], alen), fdiv(a[1], alen), fdiv(a[2], alen))
        theta = math.acos(q) if q == q else math.nan
        s = math.sin(theta)
        c = math.cos(theta)
        t = 1.0 - c
        rot = [
            [kx * kx * t + c, kx * ky * t - kz * s, kx * kz * t + ky * s],
            [kx * ky * t + kz * s, ky * ky * t + c, ky * kz * t - kx * s],
            [kx * kz * t - ky * s, ky * kz * t + kx * s, kz * kz * t + c],
        ]
    temp_vector = matvec(rot, v1)
    check = length(cross(temp_vector, v2))
    if check > 0.001 and q < 0.0:
        # exactly opposite directions leave a noise axis: take the half-turn
        rot = half_turn()
        check = length(cross(matvec(rot, v1), v2))
    if check > 0.001:
        msg(T("wrong rotation"), R(check))
        raise Stop
    c1 = matvec(rot, c1_temp)
    return [vsub(matvec(rot, h), c1) for h in h_temp]


# ---------------------------------------------------------------------------
# The run
# ---------------------------------------------------------------------------

class Run:
    def __init__(self, bare_sites=False):
        self.bare_sites = bare_sites
        self.moved = set()   # hydrogens a placement rule moved

    def read(self, text):
        rd = Reader(text)
        self.atom_count = to_int(rd.values(1)[0])
        n = max(self.atom_count, 0)
        self.elements = []
        self.cart = []
        rd.skip()
        for _ in range(n):
            sym, x, y, z = rd.values(4)
            self.elements.append(pad(sym, 2))
            self.cart.append((to_real(x), to_real(y), to_real(z)))
        rd.skip()
        self.run_mode = to_int(rd.values(1)[0])
        rd.skip()
        rd.skip()
        self.site_atom = to_int(rd.values(1)[0])
        rd.skip()
        rd.skip()
        self.removal_atom = to_int(rd.values(1)[0])
        rd.skip()
        rd.skip()
        self.elementtoadd = pad(rd.values(1)[0], 3)
        rd.skip()
        rd.skip()
        self.filename = pad(rd.values(1)[0], 25)
        self.chkfile = pad(rd.values(1)[0], 25)
        self.nproc_shared = to_int(rd.values(1)[0])
        self.solvent_model = to_int(rd.values(1)[0])

    # -- deck checks ------------------------------------------------------
    def check_deck(self):
        if self.run_mode not in (0, 1, 2):
            msg(T("run mode must be 0, 1 or 2:"), I(self.run_mode))
            raise Stop
        if self.run_mode in (0, 2) and self.elementtoadd not in (
                "H  ", "Li ", "BH3", "BF3"):
            msg(T("unknown group to add: "), T(self.elementtoadd))
            raise Stop
        if self.atom_count >= 1 and not (1 <= self.site_atom <= self.atom_count):
            msg(T("site atom out of range:"), I(self.site_atom))
            raise Stop
        if (self.atom_count >= 1 and self.run_mode != 0
                and not (1 <= self.removal_atom <= self.atom_count)):
            msg(T("removal atom out of range:"), I(self.removal_atom))
            raise Stop
        if self.run_mode == 1 and self.removal_atom != self.site_atom:
            msg(T("run mode 1 needs the removal atom to be the site atom:"),
                I(self.removal_atom), I(self.site_atom))
            raise Stop
        if self.filename.strip(" ") == "":
            msg(T("job file name is blank"))
            raise Stop

    # -- helpers ------------------------------------------------------------
    def pos(self, atom):
        return self.cart[atom - 1]

    def sym(self, atom):
        return self.elements[atom - 1]

    def is_h(self, atom):
        return teq(self.sym(atom), "H")

    def bonded(self, j, centre, limit):
        pj = self.pos(j)
        pc = self.pos(centre)
        d = distance(pj[0], pj[1], pj[2], pc[0], pc[1], pc[2])
        return d <= limit  # False when either is NaN

    def hydrogen_pass(self, centre):
        out = []
        for j in range(1, self.atom_count + 1):
            if not self.is_h(j):
                continue
            limit = upperlimit(self.sym(centre), "H")
            if self.bonded(j, centre, limit):
                out.append(j)
        return out

    def bonded_hydrogens(self, centre):
        counted = self.hydrogen_pass(centre)   # counting pass
        filled = self.hydrogen_pass(centre)    # filling pass
        assert counted == filled
        return filled

    def heavy_pass(self, site):
        out = []
        for j in range(1, self.atom_count + 1):
            if self.is_h(j) or j == site:
                continue
            limit = upperlimit(self.sym(site), self.sym(j))
            if self.bonded(j, site, limit):
                out.append(j)
        return out

    def group(self):
        return group_name(self.elementtoadd)

    def added_bond_length(self):
        g = self.group()
        if g is None:
            return math.nan
        return bond_length_table(g, self.sym(self.site_atom),
                                 self.heavy_count, self.hydrogen_count)

    def position_score(self, p):
        v = alfa_function(self.elements, self.cart, p)
        if self.group() in ("BH3", "BF3"):
            v = -v
        return v

    def set_h(self, atom, p):
        self.cart[atom - 1] = p
        self.moved.add(atom)

    # -- neighbour search -----------------------------------------------------
    def neighbour_search(self):
        site = self.site_atom
        self.hydrogens = []
        self.heavy = []
        if self.atom_count >= 1:
            self.hydrogens = self.bonded_hydrogens(site)
            first = self.heavy_pass(site)
            second = self.heavy_pass(site)
            assert first == second
            self.heavy = second
        if not self.heavy and self.bare_sites and self.hydrogens:
            # the first hydrogen stands in for the missing heavy neighbour
            self.heavy = [self.hydrogens[0]]
            self.hydrogens = self.hydrogens[1:]
        self.hydrogen_count = len(self.hydrogens)
        self.heavy_count = len(self.heavy)
        if self.heavy_count == 0:
            msg(T("something is wrong - can not find heavyatoms connected "
                  "to the one to add"))
            raise Stop

    def valence_check(self):
        hc = self.heavy_count
        if hc == 4 or (hc >= 5 and self.hydrogen_count <= 1):
            ERRORDAT.extend(record([T("error, too many valence bonds"),
                                    I(hc)]))
            raise Stop
        if self.hydrogen_count > 3:
            msg(T("too many hydrogen atoms attached:"),
                I(self.hydrogen_count), T(",  please check your geometry"))
            raise Stop

    # -- placement rules --------------------------------------------------------
    def placement(self):
        self.valence_check()
        hc, hy = self.heavy_count, self.hydrogen_count
        if hy == 2 and hc >= 2:
            # the second heavy neighbour sits on one of the three places
            msg(T("no free position on the site atom - can not place the "
                  "group to add"))
            raise Stop
        s = self.pos(self.site_atom)
        K = [self.pos(a) for a in self.heavy]
        is_proton = self.group() == "H"

        if hy == 0 and hc == 1:  # one heavy neighbour: axial
            v = unit(vsub(s, K[0]))
            L = self.added_bond_length()
            self.vector3 = vscale(v, L)
        elif hy == 0 and hc == 2:  # two heavy neighbours
            a = vsub(K[0], s)
            b = vsub(K[1], s)
            cosv = fdiv(fdiv(dot(b, a), length(a)), length(b))
            if cosv >= -0.95 or cosv != cosv:
                v = ((0.0 - a[0]) - b[0], (0.0 - a[1]) - b[1],
                     (0.0 - a[2]) - b[2])
            else:
                v = cross(a, b)
            v = unit(v)
            L = self.added_bond_length()
            self.vector3 = vscale(v, L)
        elif hy == 0 and hc == 3:  # three heavy neighbours
            u = vsub(K[1], K[0])
            w = vsub(K[2], K[0])
            v = unit(cross(u, w))
            L = self.added_bond_length()
            V = vscale(v, L)
            D = tuple(((3.0 * s[i] - K[0][i]) - K[1][i]) - K[2][i]
                      for i in range(3))
            if fdiv(fdiv(dot(D, V), L), length(D)) < 0.0:
                V = vneg(V)
            self.vector3 = V
            if not is_proton:
                angles = []
                for (i, j) in ((0, 1), (1, 2), (0, 2)):
                    a = vsub(K[i], s)
                    b = vsub(K[j], s)
                    q = fdiv(fdiv(dot(a, b), length(a)), length(b))
                    angles.append(safe_acos(q) * 180.0 / math.pi)
                planarity = (angles[0] + angles[1]) + angles[2]
                if planarity >= 350.0:
                    sp = self.position_score(vadd(s, self.vector3))
                    sm = self.position_score(vsub(s, self.vector3))
                    if sm >= sp:
                        self.vector3 = vneg(self.vector3)
        elif hy == 1 and hc == 1:  # one heavy neighbour, one hydrogen
            a = unit(vsub(s, K[0]))
            b = unit(vsub(s, self.pos(self.hydrogens[0])))
            v = unit(vadd(a, b))
            L = self.added_bond_length()
            self.vector3 = vscale(v, L)
        elif hy == 1 and hc == 2:  # two heavy neighbours, one hydrogen
            h1 = self.hydrogens[0]
            a = unit(vsub(s, K[0]))
            b = unit(vsub(s, K[1]))
            c = unit(vadd(a, b))
            n = unit(cross(a, b))
            t = 0.9337511498169663
            ct = math.cos(t)
            st = math.sin(t)
            d1 = unit(tuple(c[i] * ct + n[i] * st for i in range(3)))
            d2 = unit(tuple(c[i] * ct - n[i] * st for i in range(3)))
            L = self.added_bond_length()
            r = length(vsub(self.pos(h1), s))
            self.vector3 = vscale(unit(d2), L)
            self.set_h(h1, vadd(s, vscale(d1, r)))
            if not is_proton:
                s2 = self.position_score(vadd(s, self.vector3))
                self.vector3 = vscale(unit(d1), L)
                r = length(vsub(self.pos(h1), s))
                self.set_h(h1, vadd(s, vscale(d2, r)))
                s1 = self.position_score(vadd(s, self.vector3))
                if s2 >= s1:
                    self.vector3 = vscale(unit(d2), L)
                    self.set_h(h1, vadd(s, vscale(d1, r)))
                else:
                    self.vector3 = vscale(unit(d1), L)
        elif hy == 1 and hc == 3:  # three heavy neighbours, one hydrogen
            v = unit(vsub(s, self.pos(self.hydrogens[0])))
            L = self.added_bond_length()
            self.vector3 = vscale(v, L)
        elif hy == 2:  # two hydrogens
            ha, hb = self.hydrogens[0], self.hydrogens[1]
            F1, F2, F3 = template_rotation(TEMPLATE_METHYL, s, K[0])
            L = self.added_bond_length()

            def apply(cfg):
                if cfg == 3:
                    self.set_h(ha, vadd(s, F1))
                    self.set_h(hb, vadd(s, F2))
                    self.vector3 = vscale(unit(F3), L)
                elif cfg == 2:
                    self.set_h(ha, vadd(s, F1))
                    self.set_h(hb, vadd(s, F3))
                    self.vector3 = vscale(unit(F2), L)
                else:
                    self.set_h(ha, vadd(s, F2))
                    self.set_h(hb, vadd(s, F3))
                    self.vector3 = vscale(unit(F1), L)

            apply(3)
            if not is_proton:
                s3 = self.position_score(vadd(s, self.vector3))
                apply(2)
                s2 = self.position_score(vadd(s, self.vector3))
                apply(1)
                s1 = self.position_score(vadd(s, self.vector3))
                if s1 >= s2 and s1 >= s3:
                    apply(1)
                elif s2 >= s1 and s2 >= s3:
                    apply(2)
                elif s3 >= s1 and s3 >= s2:
                    apply(3)
        elif hy == 3:  # three hydrogens
            v = unit(vsub(s, K[0]))
            L = self.added_bond_length()
            self.vector3 = vscale(v, L)
        else:
            # unreachable: the valence check rejects every other key
            pass

    # -- replacement of a removed hydrogen --------------------------------------
    def replacement(self):
        L = self.added_bond_length()
        cands = self.remove_candidates
        scores = [self.position_score(self.pos(h)) for h in cands]
        best = -math.inf
        best_k = 0
        for k, v in enumerate(scores):
            if v > best:
                best = v
                best_k = k
        self.removed_hydrogen = cands[best_k]
        v = vsub(self.pos(self.removed_hydrogen), self.pos(self.removal_atom))
        r0 = length(v)
        self.vector3 = tuple(fdiv(v[i] * L, r0) for i in range(3))

    # -- the run --------------------------------------------------------------
    def run(self):
        self.vector3 = (0.0, 0.0, 0.0)
        self.positionb = (0.0, 0.0, 0.0)
        self.finalh = [(0.0, 0.0, 0.0)] * 3
        self.removed_hydrogen = 0
        self.remove_candidates = []

        self.check_deck()
        self.neighbour_search()

        if self.run_mode != 0:
            self.remove_candidates = self.bonded_hydrogens(self.removal_atom)
            if not self.remove_candidates:
                msg(T("can not find hydrogenatoms to be removed, skip removing"))
                self.removal_atom = 0
                if self.site_atom == 0:
                    raise Stop

        if self.run_mode != 0 and self.removal_atom == self.site_atom:
            self.replacement()
        elif self.run_mode != 1:
            self.placement()
            if self.run_mode != 0 and self.remove_candidates:
                self.removed_hydrogen = self.remove_candidates[0]

        added = self.run_mode != 1
        g = self.group()
        if added and g in ("BH3", "BF3"):
            pc = self.pos(self.site_atom)
            self.finalh = [(0.0, 0.0, 0.0)] * 3
            self.positionb = vadd(self.vector3, pc)
            tmpl = TEMPLATE_BF3 if g == "BF3" else TEMPLATE_BH3
            self.finalh = template_rotation(tmpl, self.positionb, pc)

        self.write_job_file()

    def overlap_guard(self, block):
        """Each placed atom (the added ones in file order, then the moved
        hydrogens by number) against the molecule atoms that are written."""
        kept = [j for j in range(1, self.atom_count + 1)
                if not (self.run_mode != 0 and j == self.removed_hydrogen)]
        added = [p for _, _, p in block[len(kept):]]
        placed = [(0, p) for p in added]
        placed += [(h, self.pos(h)) for h in sorted(self.moved)]
        for atom, p in placed:
            for j in kept:
                if j == atom:
                    continue
                q = self.pos(j)
                if distance(p[0], p[1], p[2], q[0], q[1], q[2]) < 0.5:
                    msg(T("the group to add would overlap atom"), I(j))
                    raise Stop

    def write_job_file(self):
        added = self.run_mode != 1
        g = self.group()

        block = []
        for j in range(1, self.atom_count + 1):
            if self.run_mode != 0 and j == self.removed_hydrogen:
                continue
            block.append((self.sym(j), 2, self.pos(j)))
        if added:
            p = vadd(self.pos(self.site_atom), self.vector3)
            if g == "H":
                block.append(("H", 1, p))
            elif g == "Li":
                block.append(("Li", 2, p))
            elif g in ("BH3", "BF3"):
                sub = "H" if g == "BH3" else "F"
                block.append(("B", 1, p))
                for fh in self.finalh:
                    block.append((sub, 1, vadd(self.positionb, fh)))

        for _, _, p in block:
            if not all(math.isfinite(c) for c in p):
                msg(T("degenerate geometry - can not place the group to add"))
                raise Stop
        for _, _, p in block:
            if any(len("%.7f" % c) > 14 for c in p):
                msg(T("coordinates too large for the job file"))
                raise Stop
        self.overlap_guard(block)

        charge = (1 if added and g in ("H", "Li") else 0) - \
            (1 if self.removed_hydrogen != 0 else 0)

        def link0():
            JOB.extend(record([T("%mem=500MB")]))
            JOB.extend(record([T("%nprocshared="), I(self.nproc_shared)]))
            JOB.extend(record([T("%chk="), T(self.chkfile)]))

        def rec(text):
            JOB.extend(record([T(text)]))

        link0()
        rec("# method1 ")
        rec(" ")
        rec("Vuver Title")
        rec(" ")
        rec("%d %d" % (charge, multiplicity([b[0] for b in block], charge)))
        for sym, width, p in block:
            JOB.append(atom_line(sym, width, p))
        rec(" ")
        JOB.append("--Link1--")
        link0()
        rec("# guess=read geom=allcheck method1 opt=(modredun,MaxCycles=500) "
            "IOP(1/8=60,1/9=1) Integral(Grid=UltraFineGrid)")
        rec(" ")
        rec("* * F")
        rec(" ")
        JOB.append("--Link1--")
        link0()
        if self.solvent_model == 1:
            rec("# guess=read geom=allcheck method2 scrf=(pcm,solvent=thf)")
        elif self.solvent_model == 2:
            rec("# guess=read geom=allcheck method2 "
                "scrf=(smd,solvent=thf,dovacuum)")
        rec("  ")


def main():
    data = sys.stdin.buffer.read().decode("latin-1")
    run = Run(bare_sites="--bare-sites" in sys.argv[1:])
    try:
        run.read(data)
    except (EOFError, ValueError) as exc:
        sys.stderr.write("oracle: cannot read deck: %r\n" % (exc,))
        return 2
    try:
        run.run()
    except Stop:
        pass
    out = "".join(line + "\n" for line in JOB)
    err = "".join(line + "\n" for line in MSG)
    if ERRORDAT:
        err += "error.dat:\n" + "".join(line + "\n" for line in ERRORDAT)
    sys.stdout.buffer.write(out.encode("latin-1"))
    sys.stderr.buffer.write(err.encode("latin-1"))
    sys.stdout.flush()
    sys.stderr.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
