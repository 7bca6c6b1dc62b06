#!/usr/bin/python3
"""B3LYP/6-31G* single points (NWChem 7, electronic energies) of eight bases
and their H+ adducts on the geometries `scan --relax --relax-solvent none`
wrote, to tell GFN2-xTB's level from the geometry in the proton-affinity
scale of proton_affinities.py. Prints each base's electronic proton
affinity in kJ/mol.

    proton_affinities_dft.py WORK/smiles     # the folder proton_affinities.py scanned the SMILES into
"""
import pathlib
import re
import subprocess
import sys

src = pathlib.Path(sys.argv[1])
names = ["trimethylamine","pyridine","acetonitrile","diethyl_ether","tetrahydrofuran","acetone","acetaldehyde","dimethyl_ether"]
HARTREE_KJ = 2625.4996394799


def atoms(path):
    """The first job's charge and atom lines of a Gaussian job file."""
    lines = path.read_text().split("\n")
    start = next(i for i,l in enumerate(lines) if i>2 and l.startswith(" ") and len(l.split())==2 and all(p.lstrip("-").isdigit() for p in l.split()))
    charge = int(lines[start].split()[0]); out=[]
    for l in lines[start+1:]:
        if not l.strip(): break
        out.append(l.split())
    return charge, out
# Each base's best H+ site in proton_affinities.py's table.
best = {"pyridine":"pyridine_N4_H.com","trimethylamine":"trimethylamine_N2_H.com","acetonitrile":"acetonitrile_N3_H.com","diethyl_ether":"diethyl_ether_O3_H.com","tetrahydrofuran":"tetrahydrofuran_O4_H.com","acetone":"acetone_O4_H.com","acetaldehyde":"acetaldehyde_O3_H.com","dimethyl_ether":"dimethyl_ether_O2_H.com"}
res={}
for n in names:
    for tag,f in (("base",n+"_base.com"),("h",best[n])):
        charge, at = atoms(src/f)
        inp = f"start {n}_{tag}\ncharge {charge}\ngeometry units angstrom noautoz nocenter noautosym\n" + "".join(" ".join(a)+"\n" for a in at) + "end\nbasis\n * library 6-31G*\nend\ndft\n xc b3lyp\n mult 1\nend\ntask dft energy\n"
        # Written and run in the working directory.
        pathlib.Path(f"{n}_{tag}.nw").write_text(inp)
        out = subprocess.run(["nwchem", f"{n}_{tag}.nw"], capture_output=True, text=True).stdout
        e = float(re.findall(r"Total DFT energy =\s+(-?\d+\.\d+)", out)[-1])
        res[(n,tag)] = e
    print(n, round((res[(n,"base")]-res[(n,"h")])* HARTREE_KJ, 1), flush=True)
