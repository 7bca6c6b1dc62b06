#!/usr/bin/env python3
"""Writes a large adductprep deck: a cubic grid of small molecules 6 Angstrom
apart, with the site in the first molecule.

    make_deck.py ATOMS [--kind KIND] > deck.inp

Molecules alternate methanol (6 atoms) and formaldehyde (4 atoms); the last
few atoms, if the count is not a multiple of 10, are lone hydrogens far from
everything. Each molecule is shifted by a small deterministic jitter so the
coordinates carry all their digits. Kinds:

  bf3-replace  run mode 2 on the methanol carbon (atom 1), BF3 replaces the
               best-scoring of its three hydrogens (every pass over the atoms:
               neighbour search, removal candidates, three scores)  [default]
  h-axial      run mode 0, a proton on the oxygen of a formaldehyde first
  li-bisector     run mode 0, Li on the methanol oxygen (atom 2), the bisector rule
  bh3-remove   run mode 2, BH3 on the formaldehyde oxygen, a hydrogen
               removed from the methanol carbon
  undefined    like h-axial, but every 50th molecule has a bromine in place
               of an oxygen, so the undefined-pair records appear
  many-hydrogens  one carbon with an oxygen and ATOMS - 2 hydrogens all within
               bonding distance; run mode 1 on the carbon with a group that
               has no bond-length table, so every hydrogen is scored against
               the whole molecule (once quadratic in the atom count)
"""
import argparse
import math
import sys

METHANOL = [
    ("C", -0.046520, 0.663070, 0.000000),
    ("O", -0.046520, -0.755570, 0.000000),
    ("H", -1.086520, 0.976070, 0.000000),
    ("H", 0.437480, 1.070070, 0.888860),
    ("H", 0.437480, 1.070070, -0.888860),
    ("H", 0.861480, -1.084470, 0.000000),
]
FORMALDEHYDE = [
    ("C", 0.000000, 0.000000, -0.529000),
    ("O", 0.000000, 0.000000, 0.676000),
    ("H", 0.000000, 0.935000, -1.116000),
    ("H", 0.000000, -0.935000, -1.116000),
]

KINDS = {
    # kind: (first molecule, run mode, site atom, removal atom, group)
    "bf3-replace": ("methanol", 2, 1, 1, "BF3"),
    "h-axial": ("formaldehyde", 0, 2, 0, "H"),
    "li-bisector": ("methanol", 0, 2, 0, "Li"),
    "bh3-remove": ("formaldehyde", 2, 2, 5, "BH3"),
    "undefined": ("formaldehyde", 0, 2, 0, "H"),
    "many-hydrogens": (None, 1, 1, 1, "X"),
}

SPACING = 6.0


def jitter(n):
    # A small linear congruential sequence: the same deck on every machine.
    state = (n * 2654435761 + 12345) % 4294967296
    out = []
    for _ in range(3):
        state = (state * 1103515245 + 12345) % 2147483648
        out.append((state / 2147483648.0 - 0.5) * 0.002)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("atoms", type=int)
    parser.add_argument("--kind", choices=sorted(KINDS), default="bf3-replace")
    parser.add_argument("--job", default="bench.com", help="job file name written into the deck")
    args = parser.parse_args()

    first, mode, site, removal, group = KINDS[args.kind]
    if first is None:
        write_many_hydrogens(args.atoms, args.job)
        return
    order = [METHANOL, FORMALDEHYDE] if first == "methanol" else [FORMALDEHYDE, METHANOL]

    molecules = []
    left = args.atoms
    while left >= len(order[len(molecules) % 2]):
        template = order[len(molecules) % 2]
        molecules.append(template)
        left -= len(template)
    slots = len(molecules) + left
    side = max(1, math.ceil(slots ** (1.0 / 3.0) - 1e-9))
    while side ** 3 < slots:
        side += 1
    centre = (side - 1) * SPACING / 2.0

    def grid(n):
        i, rest = n % side, n // side
        j, k = rest % side, rest // side
        return (i * SPACING - centre, j * SPACING - centre, k * SPACING - centre)

    lines = [f"{args.atoms}\n", f"grid of {len(molecules)} molecules, {args.kind}\n"]
    write = sys.stdout.write
    write("".join(lines))
    chunk = []
    for n, template in enumerate(molecules):
        gx, gy, gz = grid(n)
        jx, jy, jz = jitter(n) if n > 0 else (0.0, 0.0, 0.0)
        swap = args.kind == "undefined" and n > 0 and n % 50 == 0
        for symbol, x, y, z in template:
            if swap and symbol == "O":
                symbol = "Br"
            chunk.append(f"{symbol:<2}  {x + gx + jx:12.6f}  {y + gy + jy:12.6f}  {z + gz + jz:12.6f}\n")
        if len(chunk) > 65536:
            write("".join(chunk))
            chunk.clear()
    for n in range(len(molecules), slots):
        gx, gy, gz = grid(n)
        chunk.append(f"H   {gx:12.6f}  {gy:12.6f}  {gz:12.6f}\n")
    write("".join(chunk))

    write_control_deck(args.job, mode, site, removal, group)


def write_many_hydrogens(atoms, job):
    # The hydrogens on a spiral 0.9 Angstrom from the carbon, below the oxygen.
    hydrogens = max(atoms - 2, 0)
    lines = [f"{hydrogens + 2}\n", f"a carbon with {hydrogens} hydrogens\n",
             f"C   {0.0:12.6f}  {0.0:12.6f}  {0.0:12.6f}\n", f"O   {0.0:12.6f}  {0.0:12.6f}  {1.4:12.6f}\n"]
    for k in range(hydrogens):
        t = (k + 0.5) / hydrogens
        phi = k * 2.399963
        z = -0.2 - 0.5 * t
        lines.append(f"H   {0.9 * math.cos(phi):12.6f}  {0.9 * math.sin(phi):12.6f}  {z:12.6f}\n")
    sys.stdout.write("".join(lines))
    _, mode, site, removal, group = KINDS["many-hydrogens"]
    write_control_deck(job, mode, site, removal, group)


def write_control_deck(job, mode, site, removal, group):
    write = sys.stdout.write
    chk = job.rsplit(".", 1)[0] + ".chk"
    write(
        "run mode: 0 add, 1 remove, 2 remove and add\n"
        f"{mode}\n"
        "\n"
        "atom that receives the group\n"
        f"{site}\n"
        "\n"
        "atom that loses a hydrogen\n"
        f"{removal}\n"
        "\n"
        "group to add\n"
        f"{group}\n"
        "\n"
        "job file and checkpoint file\n"
        f"{job}\n"
        f"{chk}\n"
        "2\n"
        "1\n"
    )


if __name__ == "__main__":
    main()
