#!/usr/bin/python3
"""Times `adductprep collect` on a folder of real-sized Gaussian outputs
against `grep -c 'SCF Done'` over the same output files, and, when Debian's
python3-cclib is installed, against reading them with cclib. Run by
bench/collect_bench.sh; prints medians of wall and CPU time (user + system
of the child) and the peak resident size of one run.

usage: collect_bench.py ADDUCTPREP FOLDER [--reps N] [--cclib-files N]
"""
import argparse
import glob
import os
import resource
import statistics
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("binary")
parser.add_argument("folder")
parser.add_argument("--reps", type=int, default=11)
parser.add_argument("--cclib-files", type=int, default=0, help="0: every output")
parser.add_argument("--no-cclib", action="store_true")
args = parser.parse_args()

outputs = sorted(glob.glob(os.path.join(args.folder, "*.log")))
size = sum(os.path.getsize(f) for f in outputs)


# Standard output goes to a file: GNU grep stops at the first match when its
# output is /dev/null (nothing would be shown), which would time reading the
# first 96 KiB of each output only.
sink = open(os.path.join(args.folder, ".bench-stdout"), "w")


def run(command, **kw):
    sink.seek(0)
    sink.truncate()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=sink, check=True, **kw)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def peak_kb(command, **kw):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=sink,
                         stderr=subprocess.PIPE, text=True, check=True, **kw)
    return int(out.stderr.strip().splitlines()[-1])


collect = [os.path.realpath(args.binary), "collect", args.folder]
grep = ["grep", "-c", "SCF Done"] + outputs
run(grep)  # the files in the page cache for both
times = {"collect": [], "grep": []}
for _ in range(args.reps):
    # Alternating, so that a busy moment of the machine hits both alike.
    times["collect"].append(run(collect))
    times["grep"].append(run(grep))

def medians(samples):
    return statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples)

cw, cc = medians(times["collect"])
gw, gc = medians(times["grep"])
print("%d outputs, %.1f MB; medians of %d runs" % (len(outputs), size / 1e6, args.reps))
print("%-28s %9s %9s %9s" % ("reader", "wall s", "cpu s", "peak MB"))
print("%-28s %9.4f %9.4f %9.1f" % ("grep -c 'SCF Done'", gw, gc, peak_kb(grep) / 1024))
print("%-28s %9.4f %9.4f %9.1f" % ("adductprep collect", cw, cc, peak_kb(collect) / 1024))
print("collect / grep: wall %.2f, cpu %.2f (target: at most 3)" % (cw / gw, cc / gc))

if not args.no_cclib:
    try:
        import cclib  # noqa: F401  (Debian: python3-cclib)
    except ImportError:
        print("cclib: not installed (Debian package python3-cclib); not timed")
        sys.exit(0)
    files = outputs if args.cclib_files == 0 else outputs[: args.cclib_files]
    script = ("import sys, logging, cclib\n"
              "for f in sys.argv[1:]:\n"
              "    data = cclib.io.ccread(f, loglevel=logging.ERROR)\n"
              "    assert len(data.scfenergies) > 0\n")
    wall, cpu = run(["/usr/bin/python3", "-c", script] + files)
    part = len(files) / len(outputs)
    print("%-28s %9.4f %9.4f %9s  (%d of %d outputs, scaled to all: %.2f s)"
          % ("cclib " + cclib.__version__, wall, cpu, "-", len(files), len(outputs), wall / part))
    print("cclib / collect: wall %.1f (target: at least 50)" % ((wall / part) / cw))
