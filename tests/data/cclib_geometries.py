#!/usr/bin/python3
"""Final geometries of the real outputs under tests/data/, read apart from
this program: the expected values of tests/final_geometry_test.cpp, kept in
tests/data/final_geometries.txt.

    cd tests/data && /usr/bin/python3 cclib_geometries.py >final_geometries.txt

Gaussian, ORCA and NWChem single-job outputs are read by cclib (Debian's
python3-cclib; the last of its atomcoords, the standard orientation where
Gaussian prints one), each line cclib 1.6 stumbles on in ORCA 6's newer
layout skipped as in cclib_energies.py. cclib reads no xtb output and stops
in NWChem's multi-task runs: those are read here by their printed blocks,
xtb's "final structure:" and the last "Output coordinates in angstroms"
block of the NWChem task named.

Each case: "case FILE JOB ATOMS", then one "Z x y z" line per atom (JOB is
the job's place among the output's jobs, from 0).
"""
import re

import cclib


def tolerant(parser_class):
    extract = parser_class.extract

    def extract_what_reads(self, inputfile, line):
        try:
            extract(self, inputfile, line)
        except Exception:  # noqa: BLE001 - the newer layouts only
            pass

    parser_class.extract = extract_what_reads


def cclib_final(name):
    parser = cclib.io.ccopen(name)
    tolerant(type(parser))
    data = parser.parse()
    return list(zip(data.atomnos.tolist(), data.atomcoords[-1].tolist()))


SYMBOLS = {'H': 1, 'Li': 3, 'B': 5, 'C': 6, 'N': 7, 'O': 8, 'F': 9}


def xtb_final(name):
    lines = open(name).read().split('\n')
    at = max(i for i, l in enumerate(lines) if l.strip() == 'final structure:')
    count = int(lines[at + 2])
    rows = [l.split() for l in lines[at + 4:at + 4 + count]]
    return [(SYMBOLS[r[0]], [float(v) for v in r[1:4]]) for r in rows]


def nwchem_task_final(name, task):
    # The tasks end at " Task  times "; the task's last coordinates block:
    # a heading, a column line, dashes, then "No. Tag Charge X Y Z" rows.
    text = open(name).read()
    part = re.split(r'\n Task  times ', text)[task]
    block = part.split('Output coordinates in angstroms')[-1].split('\n')
    start = next(i for i, l in enumerate(block) if l.strip().startswith('----')) + 1
    atoms = []
    for line in block[start:]:
        words = line.split()
        if len(words) != 6:
            break
        atoms.append((round(float(words[2])), [float(v) for v in words[3:6]]))
    return atoms


cases = [
    ('gaussian-logs/basicGaussian16-dvb_gopt.out', 0, cclib_final),
    ('gaussian-logs/basicGaussian09-dvb_gopt.out', 0, cclib_final),
    ('orca/dvb_gopt.out', 0, cclib_final),
    ('nwchem/dvb_gopt_ks.out', 0, cclib_final),
    ('nwchem/water.out', 1, lambda name: nwchem_task_final(name, 1)),
    ('xtb/water.out', 0, xtb_final),
    ('xtb/scan/water_ammonia_1_O1_Li.out', 0, xtb_final),
    ('xtb/scan/water_ammonia_2_N1_H.out', 0, xtb_final),
]
for name, job, read in cases:
    atoms = read(name)
    print('case', name, job, len(atoms))
    for z, (x, y, zc) in atoms:
        print(z, repr(x), repr(y), repr(zc))
