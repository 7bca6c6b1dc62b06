#!/usr/bin/python3
"""A proton-affinity scale of 16 bases with `scan --relax` and `collect`,
ranked against the experimental gas-phase proton affinities (Hunter and
Lias, J. Phys. Chem. Ref. Data 27, 413 (1998), kJ/mol) by Spearman's rank
correlation, computed here.

Two inputs of the same bases: SMILES (the program's conformer search, default
--conformers), and SDF files written by RDKit's Python from one ETKDG v3
conformer optimised with MMFF94 (the program's seed), as a user with no
conformer search would give them.

    proton_affinities.py ADDUCTPREP WORKDIR [--relax-solvent NAME]

Prints one line per base (its best H+ site, xtb energy and enthalpy
affinities for both inputs) and the correlations.
"""

import csv
import os
import subprocess
import sys

# name, SMILES, experimental proton affinity (kJ/mol)
BASES = [
    ("ammonia", "N", 853.6),
    ("methylamine", "CN", 899.0),
    ("dimethylamine", "CNC", 929.5),
    ("trimethylamine", "CN(C)C", 948.9),
    ("pyridine", "c1ccncc1", 930.0),
    ("water", "O", 691.0),
    ("methanol", "CO", 754.3),
    ("ethanol", "CCO", 776.4),
    ("dimethyl_ether", "COC", 792.0),
    ("diethyl_ether", "CCOCC", 828.4),
    ("acetone", "CC(C)=O", 812.0),
    ("tetrahydrofuran", "C1CCOC1", 822.1),
    ("acetonitrile", "CC#N", 779.2),
    ("formaldehyde", "C=O", 712.9),
    ("acetaldehyde", "CC=O", 768.5),
    ("dimethyl_sulfoxide", "CS(C)=O", 884.4),
]

SEED = 20261214  # the program's embedding seed (formats/embedding.hpp)


def ranks(values):
    """Ranks from 1, ties given their mean rank."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    out = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            out[order[k]] = (i + j) / 2 + 1
        i = j + 1
    return out


def spearman(a, b):
    ra, rb = ranks(a), ranks(b)
    n = len(a)
    ma, mb = sum(ra) / n, sum(rb) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(ra, rb))
    va = sum((x - ma) ** 2 for x in ra)
    vb = sum((y - mb) ** 2 for y in rb)
    return cov / (va * vb) ** 0.5


def write_sdf(path):
    from rdkit import Chem
    from rdkit.Chem import AllChem
    writer = Chem.SDWriter(path)
    for name, smiles, _ in BASES:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = SEED
        AllChem.EmbedMolecule(mol, params)
        AllChem.MMFFOptimizeMolecule(mol, maxIters=1000, nonBondedThresh=100.0)
        mol.SetProp("_Name", name)
        writer.write(mol)
    writer.close()


def best_affinities(folder):
    """Per molecule: the best row's (site, xtb energy, xtb enthalpy affinity), kJ/mol."""
    best = {}
    with open(os.path.join(folder, "affinities.csv"), newline="") as f:
        for row in csv.DictReader(f):
            if row["group"] != "H" or not row["xtb_kj_mol"]:
                continue
            value = (row["site_element"] + row["site"], float(row["xtb_kj_mol"]),
                     float(row["xtb_enthalpy_kj_mol"]) if row["xtb_enthalpy_kj_mol"] else None,
                     row.get("conformers", ""))
            if row["molecule"] not in best or value[1] > best[row["molecule"]][1]:
                best[row["molecule"]] = value
    return best


def run(binary, folder, files, solvent):
    scan = [binary, "scan", "--relax", "--relax-solvent", solvent, "--groups", "H", "--jobs", "2", "-o", folder, *files]
    done = subprocess.run(scan, capture_output=True, text=True)
    sys.stderr.write(done.stderr)
    subprocess.run([binary, "collect", folder], capture_output=True, text=True, check=True)
    return best_affinities(folder)


def main():
    binary, work = sys.argv[1], sys.argv[2]
    solvent = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--relax-solvent" else "none"
    os.makedirs(work, exist_ok=True)
    smi = os.path.join(work, "bases.smi")
    with open(smi, "w") as f:
        for name, smiles, _ in BASES:
            f.write(f"{smiles} {name}\n")
    sdf = os.path.join(work, "bases.sdf")
    write_sdf(sdf)
    results = {"smiles": run(binary, os.path.join(work, "smiles"), [smi], solvent),
               "sdf": run(binary, os.path.join(work, "sdf"), [sdf], solvent)}
    experiment = [pa for _, _, pa in BASES]
    print(f"{'base':20} {'exp':>6}  {'SMILES site':>11} {'dE':>7} {'dH':>7}  {'SDF site':>8} {'dE':>7} {'dH':>7}")
    for name, _, pa in BASES:
        s = results["smiles"].get(name)
        d = results["sdf"].get(name)
        fmt = lambda v: f"{v[0]:>8} {v[1]:7.1f} {v[2] if v[2] is None else round(v[2], 1)!s:>7}" if v else " missing"
        print(f"{name:20} {pa:6.1f}  {fmt(s)}    {fmt(d)}")
    for label, best in results.items():
        names = [n for n, _, _ in BASES if n in best]
        exp = [pa for n, _, pa in BASES if n in best]
        energy = [best[n][1] for n in names]
        print(f"{label}: {len(names)} bases, Spearman (xtb energy) {spearman(exp, energy):.4f}", end="")
        if all(best[n][2] is not None for n in names):
            print(f", (xtb enthalpy) {spearman(exp, [best[n][2] for n in names]):.4f}")
        else:
            print()


if __name__ == "__main__":
    main()
