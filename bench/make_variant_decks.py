#!/usr/bin/env python3
"""Writes many decks from the molecules of existing decks, for comparing two
builds of adductprep byte for byte (bench/compare_outputs.sh).

    make_variant_decks.py OUTDIR DECK... [--limit N] [--seed S]

For each molecule: every atom as the site, with each group (and an unknown
one), in run mode 0, run mode 1 on the site and run mode 2 on the site and on
a neighbouring atom; half of the decks get a small random jitter of the
coordinates, so ties and near-ties of the scores are both met.
"""
import argparse
import os
import random


def read_molecule(path):
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    try:
        count = int(lines[0].split()[0])
    except (ValueError, IndexError):
        return None
    atoms = []
    for line in lines[2:2 + count]:
        parts = line.replace(",", " ").split()
        if len(parts) < 4:
            return None
        try:
            atoms.append((parts[0][:2], float(parts[1]), float(parts[2]), float(parts[3])))
        except ValueError:
            return None
    return atoms if len(atoms) == count and count > 0 else None


def deck(atoms, mode, site, removal, group, jitter, rng):
    out = [str(len(atoms)), "variant"]
    for symbol, x, y, z in atoms:
        if jitter:
            x, y, z = (v + rng.uniform(-0.05, 0.05) for v in (x, y, z))
        out.append(f"{symbol} {x:.6f} {y:.6f} {z:.6f}")
    out += ["mode", str(mode), "", "site", str(site), "", "removal", str(removal), "",
            "group", group, "", "files", "job.com", "job.chk", "4", str(1 + (site % 2))]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("decks", nargs="+")
    parser.add_argument("--limit", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.outdir, exist_ok=True)
    made = []
    for path in args.decks:
        atoms = read_molecule(path)
        if not atoms:
            continue
        for site in range(1, len(atoms) + 1):
            other = site % len(atoms) + 1
            for group in ("H", "Li", "BH3", "BF3", "Xe"):
                for mode, removal in ((0, 0), (1, site), (2, site), (2, other)):
                    made.append((atoms, mode, site, removal, group))
    rng.shuffle(made)
    for n, (atoms, mode, site, removal, group) in enumerate(made[:args.limit]):
        with open(os.path.join(args.outdir, f"variant_{n:05d}.inp"), "w") as f:
            f.write(deck(atoms, mode, site, removal, group, n % 2 == 1, rng))
    print(f"wrote {min(len(made), args.limit)} decks to {args.outdir}")


if __name__ == "__main__":
    main()
