#!/usr/bin/env python3
"""Runs the Windows cdlistpage.exe under Wine many times, each with a timeout.

Every run converts a random listing (a few bytes to tens of MiB, some with
awkward lines) to a page named on the command line, to standard output or
through the dialogue, some of them with busy processes beside them, and its
page must be the one that the Linux build writes from the same listing, with
exit status 0, nothing on standard error and no temporary file left. A run
that outlives its timeout is a hang: its threads are listed from /proc before
it is killed. Wine's own error lines are shown (WINEDEBUG=-all,err+all, unless
WINEDEBUG is set), so that a run that Wine itself failed to start ("wine:
failed to map the shared user data") is told from a failed run of the program:
it is counted apart and is no fault. Prints a line for each fault found and a
summary; exits 1 when there was one.

  tests/wine_stress.py build/windows/cdlistpage.exe build/cdlistpage --runs 2000
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

LINE_KINDS = [
    b"SONG     MP3  1,024  07-04-99  8:15p Song & more.mp3\r\n",
    b"ARTISTS      <DIR>        07-04-99  8:15p Artists\r\n",
    b"03 - The Long Way Home (Extended Version).mp3     4,096,000 07-04-99 10:09a\r\n",
    b"12/24/2026  08:15 PM    <DIR>          The Blue Notes\r\n",
    b" Volume in drive D is MP3 CD\r\n",
    b"\r\n",
    b"a line without a time token\n",
    b"26.12.2026  23:59             1.024 Lied <live>.mp3\r\n",
]


def make_listing(rng, size):
    """A listing of about `size` bytes of random lines, perhaps with an end marker."""
    lines = [rng.choice(LINE_KINDS) for _ in range(64)]
    block = b"".join(lines)
    listing = block * (size // len(block) + 1)
    listing = listing[:size]
    if rng.random() < 0.1:
        listing += b"\x1a after the end marker 8:15p"
    return listing


def threads_of(pid):
    """The state and wait channel of each thread of process `pid` and its children."""
    report = []
    try:
        children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                  text=True).stdout.split()
    except OSError:
        children = []
    for process in [str(pid)] + children:
        task_folder = f"/proc/{process}/task"
        if not os.path.isdir(task_folder):
            continue
        for task in os.listdir(task_folder):
            try:
                with open(f"{task_folder}/{task}/stat") as stat:
                    state = stat.read().rsplit(")", 1)[1].split()[0]
                with open(f"{task_folder}/{task}/wchan") as wchan:
                    channel = wchan.read()
                with open(f"{task_folder}/{task}/comm") as comm:
                    name = comm.read().strip()
            except OSError:
                continue
            report.append(f"{process}/{task} {name} {state} {channel}")
    return report


class Stress:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="cdlistpage_stress_")
        self.faults = []
        self.wine_start_failures = 0
        self.lock = threading.Lock()
        self.runs = 0
        self.listings = []
        rng = random.Random(args.seed)
        sizes = [0, 1, 100, 5000, 130000, 262144, 262145, 1 << 20, 3 << 20, 10 << 20, 50 << 20]
        for number, size in enumerate(sizes):
            path = os.path.join(self.work, f"listing{number}.txt")
            with open(path, "wb") as listing:
                listing.write(make_listing(rng, size))
            linux = subprocess.run([args.linux_program, path, "-"], capture_output=True,
                                   check=False)
            self.listings.append((path, linux.stdout, bool(linux.stderr)))

    def fault(self, text):
        with self.lock:
            self.faults.append(text)
            print(text, flush=True)

    def one_run(self, number):
        rng = random.Random(self.args.seed * 1000003 + number)
        listing, reference, warned = rng.choice(self.listings)
        folder = os.path.join(self.work, f"run{number}")
        os.mkdir(folder)
        way = rng.choice(["file", "file", "existing", "stdout", "dialogue"])
        page = os.path.join(folder, "page.htm")
        if way == "existing":
            with open(page, "wb") as old:
                old.write(b"old page" * rng.randint(1, 100000))
        argv = ["wine", self.args.windows_program]
        stdin = subprocess.DEVNULL
        answers = None
        if way == "dialogue":
            answers = f"Z:{listing}\r\nZ:{page}\r\n".replace("/", "\\").encode()
            stdin = subprocess.PIPE
        elif way == "stdout":
            argv += ["Z:" + listing.replace("/", "\\"), "-"]
        else:
            argv += ["Z:" + listing.replace("/", "\\"), "Z:" + page.replace("/", "\\")]
        busy = []
        if rng.random() < self.args.busy_share:
            busy.append(subprocess.Popen(["sh", "-c", "while :; do :; done"]))
            if rng.random() < 0.5:
                busy.append(subprocess.Popen(
                    ["wine", self.args.windows_program, "Z:" + listing.replace("/", "\\"), "NUL"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        started = time.monotonic()
        process = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, cwd=folder)
        try:
            out, err = process.communicate(answers, timeout=self.args.timeout)
        except subprocess.TimeoutExpired:
            threads = threads_of(process.pid)
            process.kill()
            out, err = process.communicate()
            self.fault(f"run {number} ({way}, {os.path.basename(listing)}): hung for "
                       f"{self.args.timeout} s; threads:\n  " + "\n  ".join(threads))
            status = None
        else:
            status = process.returncode
        seconds = time.monotonic() - started
        for other in busy:
            other.kill()
            other.wait()
        if status is not None and status != 0 and b"wine: failed" in err:
            with self.lock:
                self.wine_start_failures += 1
            print(f"run {number}: Wine did not start the program: {err[:200]!r}", flush=True)
        elif status is not None:
            got = out if way == "stdout" else None
            if got is None:
                try:
                    with open(page, "rb") as written:
                        got = written.read()
                except OSError:
                    got = b""
            problems = []
            if status != 0:
                problems.append(f"exit {status}")
            warning = b": no entries found; is it a saved dir listing? (for the names of dir /b, add --listing bare)\n"
            if err and not (warned and err.endswith(warning)):
                problems.append(f"stderr {err[:300]!r}")
            if got != reference:
                problems.append(f"page of {len(got)} bytes, not {len(reference)}")
            left = [name for name in os.listdir(folder) if name.startswith(".")]
            if left:
                problems.append(f"left {left}")
            if problems:
                self.fault(f"run {number} ({way}, {os.path.basename(listing)}, "
                           f"{seconds:.1f} s): " + "; ".join(problems))
        shutil.rmtree(folder, ignore_errors=True)
        with self.lock:
            self.runs += 1
            if self.runs % 500 == 0:
                print(f"{self.runs} runs, {len(self.faults)} faults", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("windows_program")
    parser.add_argument("linux_program", help="the Linux build, whose pages are the reference")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=6, help="runs at once (6)")
    parser.add_argument("--timeout", type=float, default=60, help="seconds a run may take (60)")
    parser.add_argument("--busy-share", type=float, default=0.3,
                        help="share of runs with busy processes beside them (0.3)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    os.environ.setdefault("WINEDEBUG", "-all,err+all")
    args.windows_program = os.path.abspath(args.windows_program)
    args.linux_program = os.path.abspath(args.linux_program)
    stress = Stress(args)
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for future in [pool.submit(stress.one_run, n) for n in range(args.runs)]:
                future.result()
    finally:
        shutil.rmtree(stress.work, ignore_errors=True)
    print(f"{stress.runs} runs in {time.monotonic() - started:.0f} s, "
          f"{len(stress.faults)} faults, {stress.wine_start_failures} that Wine did not start")
    return 1 if stress.faults else 0


if __name__ == "__main__":
    sys.exit(main())
