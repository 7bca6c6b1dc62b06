#!/usr/bin/python3
"""Runs a command and sends it a signal the moment a hidden temporary file
whose name holds PART appears in a folder, so that the signal always lands
while the command is writing such files there.

usage: signal_at_temporary.py SIGNAL FOLDER PART COMMAND [ARG...]

Polling the folder would miss the temporaries of a batch that lives a few
milliseconds (and a slow build may finish the whole run between two looks);
inotify reports each creation as it happens. Exit status: 128 + the signal's
number when the command died of it; 1 (with a message) when it ended without
a temporary ever appearing, or died of nothing; the command's own status
otherwise.
"""
import ctypes
import os
import select
import signal
import struct
import subprocess
import sys

IN_CREATE = 0x100
EVENT_HEADER = struct.Struct("iIII")  # wd, mask, cookie, name length


def watch(folder):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC)
    if fd < 0 or libc.inotify_add_watch(fd, os.fsencode(folder), IN_CREATE) < 0:
        sys.exit(f"inotify on {folder}: {os.strerror(ctypes.get_errno())}")
    return fd


def hidden_names(fd, part):
    data = os.read(fd, 65536)
    offset = 0
    while offset < len(data):
        _, _, _, length = EVENT_HEADER.unpack_from(data, offset)
        offset += EVENT_HEADER.size
        name = data[offset:offset + length].rstrip(b"\0")
        offset += length
        if name.startswith(b".") and part in name:
            yield name


def default_dispositions():
    # A command started from a script may inherit SIGINT ignored; from a
    # terminal it has the default action, which is what is under test.
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_DFL)


def main():
    sig = getattr(signal, sys.argv[1])
    folder, part, command = sys.argv[2], os.fsencode(sys.argv[3]), sys.argv[4:]
    os.makedirs(folder, exist_ok=True)
    fd = watch(folder)
    child = subprocess.Popen(command, preexec_fn=default_dispositions)
    sent = False
    while not sent and child.poll() is None:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready and any(True for _ in hidden_names(fd, part)):
            child.send_signal(sig)
            sent = True
    status = child.wait()
    if not sent:
        print(f"{sys.argv[1]}: no temporary appeared before the command ended (status {status})")
        return 1
    if status >= 0:
        print(f"{sys.argv[1]}: the command did not die of the signal (status {status})")
        return 1 if status == 0 else status
    return 128 - status


if __name__ == "__main__":
    sys.exit(main())
