#!/usr/bin/python3
"""Writes a collect folder: a manifest, job files and three-job Gaussian
outputs built from the real outputs in tests/data/gaussian-logs.

Every species is divinylbenzene (the real B3LYP/STO-3G runs), so every
output belongs to its job and collect does all its work on each: read the
output, read the job file, compare, take the energies and the
thermochemistry. Each output, as Gaussian writes an input of three jobs:
  job 1  the Gaussian 16 optimisation (basicGaussian16-dvb_gopt.out)
  job 2  the Gaussian 09 optimisation, then the frequency run as the second
         step of its compound route (opt freq), after the line Gaussian
         prints between the steps
  job 3  the Gaussian 16 frequency run
--scale K repeats the optimisation steps of job 2 K times (a longer run),
to show that collect's memory does not grow with the size of an output.

usage: make_outputs.py SOURCE_DIR FOLDER [--count N] [--scale K]
"""
import argparse
import os

parser = argparse.ArgumentParser()
parser.add_argument("source")
parser.add_argument("folder")
parser.add_argument("--count", type=int, default=205)
parser.add_argument("--scale", type=int, default=1)
args = parser.parse_args()

logs = os.path.join(args.source, "tests", "data", "gaussian-logs")
def real(name):
    with open(os.path.join(logs, name), "rb") as f:
        return f.read()

step = b" Link1:  Proceeding to internal job step number  2.\n"
gopt16, gopt09 = real("basicGaussian16-dvb_gopt.out"), real("basicGaussian09-dvb_gopt.out")
ir16 = real("basicGaussian16-dvb_ir.out")
job2 = gopt09 + b"".join(step + gopt09 for _ in range(args.scale - 1)) + step + ir16
output = gopt16 + job2 + ir16

# Divinylbenzene in the order of the outputs' orientation blocks.
symbols = "C C C C C H H H C C H H H C H C H H C H".split()
method = "B3LYP/STO-3G"
def job_file(name):
    text = " %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n # %s \n  \n Vuver Title\n  \n 0 1\n" % (name, method)
    text += "".join("%-2s          0.0000000         0.0000000         0.0000000\n" % s for s in symbols)
    text += ("  \n--Link1--\n %%mem=500MB\n %%nprocshared=           8\n %%chk=%s.chk\n"
             " # guess=read geom=allcheck %s opt=(modredun,MaxCycles=500) IOP(1/8=60,1/9=\n"
             " 1) Integral(Grid=UltraFineGrid)\n  \n * * F\n  \n--Link1--\n %%mem=500MB\n"
             " %%nprocshared=           8\n %%chk=%s.chk\n # guess=read geom=allcheck %s scrf=(pcm,solvent=thf)\n  \n"
             % (name, method, name, method))
    return text

os.makedirs(args.folder, exist_ok=True)
header = ("file,molecule,frame,title,kind,site,site_element,heavy_neighbours,hydrogen_neighbours,group,"
          "removed_hydrogen,charge,multiplicity,equivalent_sites,closest_contact,status,message")
rows = [header, "dvb_base.com,dvb,1,dvb,base,,,,,,,0,1,,,written,",
        "acid_Li.com,,,Li+,acid,,,,,Li,,0,1,,,written,"]
names = ["dvb_base", "acid_Li"]
for i in range(args.count - 2):
    molecule = "dvb%d" % (i // 20)
    name = "%s_C%d_Li" % (molecule, i % 20 + 1)
    rows.append("%s.com,dvb,1,%s,adduct,%d,C,2,1,Li,,0,1,,,written," % (name, name, i % 20 + 1))
    names.append(name)
for name in names:
    with open(os.path.join(args.folder, name + ".com"), "w") as f:
        f.write(job_file(name))
    with open(os.path.join(args.folder, name + ".log"), "wb") as f:
        f.write(output)
with open(os.path.join(args.folder, "manifest.csv"), "w") as f:
    f.write("\n".join(rows) + "\n")
print("%d outputs of %d bytes, %.1f MB" % (len(names), len(output), len(names) * len(output) / 1e6))
