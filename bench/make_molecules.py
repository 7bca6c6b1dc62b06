#!/usr/bin/python3
"""Drug-sized molecules in XYZ form, one after another in one file, for the
scan benchmark and the scan's equivalence test.

    make_molecules.py COUNT [--seed S] > molecules.xyz

The molecules come from the SMILES below (written for this purpose: common
drugs and building blocks with N, O, S, P, F and Cl sites), embedded in 3D by
RDKit (Debian's python3-rdkit) with a fixed random seed. Beyond the list,
each SMILES is embedded again with another seed (another conformer), so
COUNT may be anything.
"""

import argparse
import sys

SMILES = [
    ("aspirin", "CC(=O)Oc1ccccc1C(=O)O"),
    ("paracetamol", "CC(=O)Nc1ccc(O)cc1"),
    ("ibuprofen", "CC(C)Cc1ccc(C(C)C(=O)O)cc1"),
    ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("nicotine", "CN1CCCC1c1cccnc1"),
    ("metformin", "CN(C)C(=N)NC(=N)N"),
    ("lidocaine", "CCN(CC)CC(=O)Nc1c(C)cccc1C"),
    ("procaine", "CCN(CC)CCOC(=O)c1ccc(N)cc1"),
    ("diphenhydramine", "CN(C)CCOC(c1ccccc1)c1ccccc1"),
    ("fluoxetine", "CNCCC(Oc1ccc(C(F)(F)F)cc1)c1ccccc1"),
    ("chlorpromazine", "CN(C)CCCN1c2ccccc2Sc2ccc(Cl)cc21"),
    ("diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21"),
    ("phenobarbital", "CCC1(c2ccccc2)C(=O)NC(=O)NC1=O"),
    ("sulfamethoxazole", "Cc1cc(NS(=O)(=O)c2ccc(N)cc2)no1"),
    ("trimethoprim", "COc1cc(Cc2cnc(N)nc2N)cc(OC)c1OC"),
    ("ciprofloxacin", "OC(=O)c1cn(C2CC2)c2cc(N3CCNCC3)c(F)cc2c1=O"),
    ("metronidazole", "Cc1ncc([N+](=O)[O-])n1CCO"),
    ("isoniazid", "NNC(=O)c1ccncc1"),
    ("pyrazinamide", "NC(=O)c1cnccn1"),
    ("captopril", "CC(CS)C(=O)N1CCCC1C(=O)O"),
    ("atenolol", "CC(C)NCC(O)COc1ccc(CC(N)=O)cc1"),
    ("propranolol", "CC(C)NCC(O)COc1cccc2ccccc12"),
    ("salbutamol", "CC(C)(C)NCC(O)c1ccc(O)c(CO)c1"),
    ("dopamine", "NCCc1ccc(O)c(O)c1"),
    ("serotonin", "NCCc1c[nH]c2ccc(O)cc12"),
    ("histamine", "NCCc1cnc[nH]1"),
    ("melatonin", "COc1ccc2[nH]cc(CCNC(C)=O)c2c1"),
    ("amphetamine", "CC(N)Cc1ccccc1"),
    ("ephedrine", "CNC(C)C(O)c1ccccc1"),
    ("morphine", "CN1CCC23c4c5ccc(O)c4OC2C(O)C=CC3C1C5"),
    ("codeine", "COc1ccc2CC3N(C)CCC45C(Oc1c24)C(O)C=CC35"),
    ("naproxen", "COc1ccc2cc(C(C)C(=O)O)ccc2c1"),
    ("diclofenac", "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl"),
    ("ketoprofen", "CC(C(=O)O)c1cccc(C(=O)c2ccccc2)c1"),
    ("furosemide", "NS(=O)(=O)c1cc(C(=O)O)c(NCc2ccco2)cc1Cl"),
    ("hydrochlorothiazide", "NS(=O)(=O)c1cc2c(cc1Cl)NCNS2(=O)=O"),
    ("omeprazole", "COc1ccc2[nH]c(S(=O)Cc3ncc(C)c(OC)c3C)nc2c1"),
    ("ranitidine", "CNC(=C[N+](=O)[O-])NCCSCc1ccc(CN(C)C)o1"),
    ("cimetidine", "CN=C(NC#N)NCCSCc1nc[nH]c1C"),
    ("valproic_acid", "CCCC(CCC)C(=O)O"),
    ("gabapentin", "NCC1(CC(=O)O)CCCCC1"),
    ("baclofen", "NCC(CC(=O)O)c1ccc(Cl)cc1"),
    ("carbamazepine", "NC(=O)N1c2ccccc2C=Cc2ccccc21"),
    ("phenytoin", "O=C1NC(=O)C(c2ccccc2)(c2ccccc2)N1"),
    ("theophylline", "Cn1c(=O)c2[nH]cnc2n(C)c1=O"),
    ("allopurinol", "O=c1[nH]cnc2[nH]ncc12"),
    ("fluconazole", "OC(Cn1cncn1)(Cn1cncn1)c1ccc(F)cc1F"),
    ("thiamine_fragment", "Cc1ncc(CO)c(N)n1"),
    ("nitrofurantoin", "O=C1CN(N=Cc2ccc([N+](=O)[O-])o2)C(=O)N1"),
    ("benzocaine", "CCOC(=O)c1ccc(N)cc1"),
    ("methyl_salicylate", "COC(=O)c1ccccc1O"),
    ("guaifenesin", "COc1ccccc1OCC(O)CO"),
    ("mephenesin", "Cc1ccccc1OCC(O)CO"),
    ("trimethyl_phosphate", "COP(=O)(OC)OC"),
    ("glyphosate", "OC(=O)CNCP(=O)(O)O"),
    ("tris_chloroethyl_phosphate", "ClCCOP(=O)(OCCCl)OCCCl"),
    ("thiophenol_amide", "NC(=O)c1ccc(S)cc1"),
    ("dimethyl_sulfone_aniline", "CS(=O)(=O)c1ccc(N)cc1"),
    ("chlorzoxazone", "O=c1[nH]c2cc(Cl)ccc2o1"),
    ("mexiletine", "CC(N)COc1c(C)cccc1C"),
]


def embed(smiles, seed):
    """Atoms [(symbol, (x, y, z)), ...] of one conformer with hydrogens."""
    from rdkit import Chem
    from rdkit.Chem import AllChem

    molecule = Chem.AddHs(Chem.MolFromSmiles(smiles))
    if AllChem.EmbedMolecule(molecule, randomSeed=seed) != 0:
        raise RuntimeError("RDKit could not embed %s (seed %d)" % (smiles, seed))
    AllChem.MMFFOptimizeMolecule(molecule, maxIters=200)
    positions = molecule.GetConformer().GetPositions()
    return [(atom.GetSymbol(), tuple(positions[i])) for i, atom in enumerate(molecule.GetAtoms())]


def molecules(count, seed=1):
    """`count` molecules: (name, atoms), the list in order, then again with other seeds."""
    found = []
    for k in range(count):
        name, smiles = SMILES[k % len(SMILES)]
        found.append((name, embed(smiles, seed + k // len(SMILES))))
    return found


def xyz_text(named_atoms):
    lines = []
    for name, atoms in named_atoms:
        lines.append(str(len(atoms)))
        lines.append(name)
        lines += ["%-2s %14.8f %14.8f %14.8f" % (symbol, *xyz) for symbol, xyz in atoms]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    sys.stdout.write(xyz_text(molecules(args.count, args.seed)))


if __name__ == "__main__":
    main()
