#!/usr/bin/env bash
# A job file is complete or absent when the run is stopped by a signal while
# it writes, or when a second run writes the same name meanwhile: a
# 1,000,000-atom job file (some 57 MB), against the real program. The other
# file system cases are in atomic_files.sh.
# Usage: atomic_large_write.sh <adductprep binary> <source dir>
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.bash"
bin=$(realpath "$1")
src=$(realpath "$2")
make_work
cd "$work" || exit 1
umask 022

# ---- signals during a large write ----
# A 1,000,000-atom job file (about 57 MB) takes long enough to write that a
# signal can arrive while the temporary file grows.
/usr/bin/python3 "$src/bench/make_deck.py" 1000000 --kind h-axial --job big.com > big.inp
mkdir big_ref && (cd big_ref && "$bin" < ../big.inp) || fail "large deck: the reference run failed"
# The formaldehyde deck writing the same name, for two runs at once.
deck big.com > small_big.inp
mkdir small_ref && (cd small_ref && "$bin" < ../small_big.inp) || fail "small deck: the reference run failed"
/usr/bin/python3 - "$bin" "$work" <<'PY' || fail "signals during a large write (see above)"
import ctypes, filecmp, os, re, select, shutil, signal, subprocess, sys, time

binary, work = sys.argv[1], sys.argv[2]
reference = os.path.join(work, "big_ref", "big.com")
old_text = b"an older good job\n"
problems = []

def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:  # renamed or removed meanwhile
        return 0

def temporaries(folder):
    return [n for n in os.listdir(folder) if n.startswith(".big.com.")]

# The waits below sleep until the kernel reports a file of the folder created
# or written (inotify, through the C library), rather than asking the file
# system again and again: the run being watched keeps the processor.
libc = ctypes.CDLL(None, use_errno=True)
IN_MODIFY, IN_CREATE, IN_NONBLOCK, IN_CLOEXEC = 0x2, 0x100, 0o4000, 0o2000000

class FolderWatch:
    def __init__(self, folder):
        self.fd = libc.inotify_init1(IN_NONBLOCK | IN_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, os.fsencode(folder), IN_MODIFY | IN_CREATE) < 0:
            raise OSError(ctypes.get_errno(), f"inotify on {folder}")

    def wait(self, seconds):
        """Sleeps until something in the folder was created or written, or
        for `seconds`; then forgets the events so far."""
        if select.select([self.fd], [], [], seconds)[0]:
            try:
                while os.read(self.fd, 1 << 16):
                    pass
            except BlockingIOError:
                pass

    def close(self):
        os.close(self.fd)

def wait_for(process, watch, ready):
    """Waits (at most a minute) until `ready()` or the end of `process`."""
    deadline = time.monotonic() + 60
    while process.poll() is None and time.monotonic() < deadline:
        if ready():
            return True
        watch.wait(0.5)
    return False

def run_until_writing(folder, signal_number):
    """Starts a run, waits until its temporary file has data, sends the signal."""
    watch = FolderWatch(folder)
    with open(os.path.join(work, "big.inp"), "rb") as deck:
        process = subprocess.Popen([binary], stdin=deck, cwd=folder,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    names = []
    def writing():
        names[:] = temporaries(folder)
        return bool(names) and size_of(os.path.join(folder, names[0])) > 0
    if wait_for(process, watch, writing):
        process.send_signal(signal_number)
    watch.close()
    return process.wait(), names

for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGPIPE, signal.SIGKILL):
    name = signal.Signals(signal_number).name
    for attempt in range(5):
        folder = os.path.join(work, f"signal_{name}_{attempt}")
        os.mkdir(folder)
        with open(os.path.join(folder, "big.com"), "wb") as f:
            f.write(old_text)
        status, seen = run_until_writing(folder, signal_number)
        if status == 0:
            continue  # finished before the signal: try again
        target = os.path.join(folder, "big.com")
        with open(target, "rb") as f:
            kept = f.read(len(old_text) + 1)
        if kept != old_text and not filecmp.cmp(target, reference, shallow=False):
            problems.append(f"{name}: big.com is neither the old file nor the complete new one")
        if status != -signal_number:
            problems.append(f"{name}: status {status}, expected death by the signal")
        left = temporaries(folder)
        if signal_number == signal.SIGKILL:
            if any(not re.fullmatch(r"\.big\.com\.[A-Za-z0-9]{6}", n) for n in left):
                problems.append(f"SIGKILL: an unexpected temporary name: {left}")
        elif left:
            problems.append(f"{name}: temporary files left: {left}")
        break
    else:
        # With the write going to a temporary file, one always shows up.
        problems.append(f"{name}: no temporary file was seen in five runs")
    shutil.rmtree(os.path.join(work, f"signal_{name}_{attempt}"), ignore_errors=True)

# Two runs writing one name at once: the name ends up holding one of the two
# complete files, never a mixture.
for attempt in range(3):
    folder = os.path.join(work, f"concurrent_{attempt}")
    os.mkdir(folder)
    watch = FolderWatch(folder)
    with open(os.path.join(work, "small_big.inp"), "rb") as small:
        with open(os.path.join(work, "big.inp"), "rb") as big:
            first = subprocess.Popen([binary], stdin=big, cwd=folder)
            # The small run starts once the big one is writing its job file
            # (a megabyte of it on disk), so that the two writes overlap.
            wait_for(first, watch, lambda: any(size_of(os.path.join(folder, n)) > (1 << 20)
                                               for n in os.listdir(folder)))
            second = subprocess.Popen([binary], stdin=small, cwd=folder)
            statuses = (first.wait(), second.wait())
    if statuses != (0, 0):
        problems.append(f"concurrent runs: statuses {statuses}")
    target = os.path.join(folder, "big.com")
    small_ref = os.path.join(work, "small_ref", "big.com")
    if not (filecmp.cmp(target, reference, shallow=False) or filecmp.cmp(target, small_ref, shallow=False)):
        problems.append(f"concurrent runs, attempt {attempt}: big.com is neither complete job")
    if temporaries(folder):
        problems.append(f"concurrent runs: temporary files left: {temporaries(folder)}")
    watch.close()
    shutil.rmtree(folder, ignore_errors=True)

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY

finish atomic_large_write
