#!/usr/bin/env python3
"""Checks that a Ctrl-C ends the Windows cdlistpage.exe, under Wine, with the
status of an interrupted program (STATUS_CONTROL_C_EXIT, whose low byte Wine
hands on as 0x3A), the old page left as it was and no temporary page left:
Wine's own handler, left to itself, ends the program with 0. Wine turns a
SIGINT into the console's Ctrl-C event. The listing comes from a pipe that is
held open, so the run is still reading it when the interrupt comes.

usage: wine_interrupt_test.py WINE CDLISTPAGE.EXE
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

STATUS_CONTROL_C_EXIT_LOW_BYTE = 0x3A
RUNS = 3


def main():
    wine, program = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        page = os.path.join(work, "page.htm")
        for run in range(RUNS):
            with open(page, "wb") as old:
                old.write(b"the old page")
            process = subprocess.Popen([wine, program, "-", "page.htm"], cwd=work,
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE)
            process.stdin.write(b"SONG MP3 1 03-14-99 10:30p Song.mp3\r\n" * 1000)
            process.stdin.flush()
            # Until the program has begun its temporary page, or a few seconds.
            for _ in range(100):
                if any(name.startswith(".page.htm.") for name in os.listdir(work)):
                    break
                time.sleep(0.1)
            os.kill(process.pid, signal.SIGINT)
            try:
                _, errors = process.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                failures.append(f"run {run}: still running after the interrupt")
                continue
            left = sorted(name for name in os.listdir(work) if name != "page.htm")
            with open(page, "rb") as kept:
                old_page = kept.read()
            if process.returncode != STATUS_CONTROL_C_EXIT_LOW_BYTE or left or \
                    old_page != b"the old page":
                failures.append(f"run {run}: exit {process.returncode}, left {left}, "
                                f"page {old_page[:20]!r}, errors {errors[:200]!r}")
    for failure in failures:
        print(failure)
    print(f"{RUNS - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
