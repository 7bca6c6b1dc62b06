#!/usr/bin/python3
"""One big molecule in XYZ form, for timing how a scan grows with the atoms
of a single molecule.

    make_big_molecule.py ATOMS [--kind chain|sheet] > big.xyz

chain: an alpha,omega-diol HO-(CH2)m-OH, the carbons on a zig-zag in the xy
plane (C-C 1.54 A, angle 109.47 degrees), two hydrogens on each carbon out of
the plane (C-H 1.09 A, H-C-H 109.47 degrees), the oxygens continuing the
zig-zag with their hydrogen at its next place. The two ends are the only
donor and acid sites, and one symmetry class: a scan writes a handful of
jobs, each of ATOMS atoms, so its time should grow with ATOMS alone.

sheet: a square grid of carbons 1.54 A apart in the xy plane (each bonded to
its four grid neighbours), one hydrogen on each border carbon pointing
outwards, and oxygens at the four corners: a bonded two-dimensional graph
whose only sites are the four corners, one symmetry class.

The atom count comes out at ATOMS or a little under (whole CH2 units).
"""

import argparse
import math
import sys

CC = 1.54
CH = 1.09
HALF = math.radians(109.4712206) / 2
CO = 1.43
OH = 0.96
STEP_X = CC * math.sin(HALF)
STEP_Y = CC * math.cos(HALF)


def chain(carbons, z0, out):
    """Atoms of HO-(CH2)carbons-OH as (symbol, x, y, z), zig-zag position
    k = 0 for the first oxygen."""
    def place(k):
        return k * STEP_X, (k % 2) * STEP_Y

    def up(k):  # the zig-zag's outward direction at place k
        return 1.0 if k % 2 else -1.0

    start = len(out)
    last = carbons + 1
    for k in range(1, last):
        x, y = place(k)
        out.append(("C", x, y, z0))
        dy = up(k) * CH * math.cos(HALF)
        dz = CH * math.sin(HALF)
        out.append(("H", x, y + dy, z0 + dz))
        out.append(("H", x, y + dy, z0 - dz))
    # The hydroxyls at both ends: C-O 1.43 A and O-H 0.96 A along the
    # zig-zag's next two steps.
    ends = []
    for carbon, o_place, h_place in ((1, 0, -1), (last - 1, last, last + 1)):
        cx, cy = place(carbon)
        ox, oy = place(o_place)
        ox, oy = cx + (ox - cx) * CO / CC, cy + (oy - cy) * CO / CC
        hx, hy = place(h_place)
        px, py = place(o_place)
        hx, hy = ox + (hx - px) * OH / CC, oy + (hy - py) * OH / CC
        ends.append([("O", ox, oy, z0), ("H", hx, hy, z0)])
    out[start:start] = ends[0]
    out.extend(ends[1])


def sheet(wanted, out):
    side = 2
    while (side + 1) ** 2 + 4 * (side - 1) <= wanted:
        side += 1
    last = side - 1
    for i in range(side):
        for j in range(side):
            corner = i in (0, last) and j in (0, last)
            out.append(("O" if corner else "C", i * CC, j * CC, 0.0))
            if corner:
                continue
            for border, dx, dy in ((i == 0, -1, 0), (i == last, 1, 0), (j == 0, 0, -1), (j == last, 0, 1)):
                if border:
                    out.append(("H", i * CC + dx * CH, j * CC + dy * CH, 0.0))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("atoms", type=int)
    parser.add_argument("--kind", choices=["chain", "sheet"], default="chain")
    args = parser.parse_args()
    atoms = []
    if args.kind == "chain":
        chain(max(1, (args.atoms - 4) // 3), 0.0, atoms)
    else:
        sheet(args.atoms, atoms)
    out = sys.stdout
    out.write(f"{len(atoms)}\n{args.kind} of {len(atoms)} atoms\n")
    for symbol, x, y, z in atoms:
        out.write(f"{symbol:2s} {x:14.6f} {y:14.6f} {z:14.6f}\n")


if __name__ == "__main__":
    main()
