#!/usr/bin/env python3
"""Checks the progress line of a folder walk: on a terminal (a pty) it shows
once the walk has taken more than a second, rewritten in place and cleared at
the end; in a pipe nothing is written at all.

A walk of a scratch tree takes well under a second, so the test holds it up:
the records go to a FIFO that the test opens but does not read for a while,
and once the page's buffers are full the walk waits on it.

usage: progress_test.py CDLISTPAGE
"""

import os
import pty
import re
import subprocess
import sys
import tempfile
import threading
import time

FOLDERS = 100
FILES_PER_FOLDER = 100
HOLD_SECONDS = 1.6


def make_tree(root):
    for folder in range(FOLDERS):
        path = os.path.join(root, f"folder {folder:03}")
        os.mkdir(path)
        for file in range(FILES_PER_FOLDER):
            open(os.path.join(path, f"song number {file:03} of this folder.mp3"), "wb").close()


def walk_held_up(program, tree, fifo, stderr):
    """Runs the walk into `fifo`, read only after HOLD_SECONDS; yields the
    records read, the exit status, and the errors where `stderr` is a pipe."""
    process = subprocess.Popen([program, "--format", "csv", "-o", fifo, tree],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=stderr)
    with open(fifo, "rb") as records:
        time.sleep(HOLD_SECONDS)
        data = records.read()
    status = process.wait(timeout=60)
    errors = process.stderr.read() if process.stderr else None
    return data, status, errors


def read_all(descriptor, into):
    while True:
        try:
            chunk = os.read(descriptor, 4096)
        except OSError:  # the pty is closed once the program has ended
            return
        if not chunk:
            return
        into.append(chunk)


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, "tree")
        os.mkdir(tree)
        make_tree(tree)
        fifo = os.path.join(work, "records.csv")
        os.mkfifo(fifo)
        rows = FOLDERS * (FILES_PER_FOLDER + 1) + 1  # a row per entry, and the header

        master, slave = pty.openpty()
        shown = []
        reader = threading.Thread(target=read_all, args=(master, shown))
        reader.start()
        data, status, _ = walk_held_up(program, tree, fifo, slave)
        os.close(slave)
        reader.join(timeout=10)
        os.close(master)
        terminal = b"".join(shown).decode()
        if status != 0 or data.count(b"\r\n") != rows:
            failures.append(f"on a terminal: exit {status}, {len(data)} bytes of records")
        lines = re.findall(r"\rcdlistpage: (\d+) folders, (\d+) files read", terminal)
        if not lines:
            failures.append(f"no progress line on the terminal: {terminal!r}")
        elif [int(n) for n in lines[-1]] > [FOLDERS + 1, FOLDERS * FILES_PER_FOLDER]:
            failures.append(f"counts beyond the tree: {lines[-1]}")
        if "\n" in terminal:
            failures.append(f"a line end on the terminal: {terminal!r}")
        last = terminal.rstrip("\r ").rsplit("\r", 1)[-1]
        if not terminal.endswith("\r" + " " * len(last) + "\r"):
            failures.append(f"the line is not cleared at the end: {terminal[-80:]!r}")

        data, status, errors = walk_held_up(program, tree, fifo, subprocess.PIPE)
        if status != 0 or data.count(b"\r\n") != rows or errors != b"":
            failures.append(f"in a pipe: exit {status}, {len(data)} bytes, errors {errors!r}")
    for failure in failures:
        print(failure)
    print("ok" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
