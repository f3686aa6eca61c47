#!/usr/bin/env python3
"""Checks that a Ctrl-C ends the Windows cdlistpage.exe, under Wine, with the
status of an interrupted program (STATUS_CONTROL_C_EXIT, whose low byte Wine
hands on as 0x3A) and no temporary page left: Wine's own handler, left to
itself, ends the program with 0. Wine turns a SIGINT into the console's Ctrl-C
event.

- While the listing is read: the old page is left as it was. The listing
  comes from a pipe that is held open, so the run is still reading it when
  the interrupt comes.
- While the page is copied into the old one in place, which another program
  holds open (hold_open.exe), so that Wine lets no file replace it: the copy
  reads the temporary page through a handle of its own, which must not keep
  the interrupt from removing it. The page written in place is lost, as a
  failed run there loses it.

usage: wine_interrupt_test.py WINE CDLISTPAGE.EXE HOLD_OPEN.EXE
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

STATUS_CONTROL_C_EXIT_LOW_BYTE = 0x3A
RUNS = 3
OLD_PAGE = b"the old page"


def temporary_pages(work):
    return sorted(name for name in os.listdir(work) if name.startswith(".page.htm."))


def errors_at_end(process, what, failures):
    """The program's error output once it has ended; None, with the failure
    noted, where it still runs after 60 seconds."""
    try:
        return process.communicate(timeout=60)[1]
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        failures.append(f"{what}: still running after the interrupt")
        return None


def interrupt_while_reading(wine, program, work, failures):
    page = os.path.join(work, "page.htm")
    for run in range(RUNS):
        with open(page, "wb") as old:
            old.write(OLD_PAGE)
        process = subprocess.Popen([wine, program, "-", "page.htm"], cwd=work,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        process.stdin.write(b"SONG MP3 1 03-14-99 10:30p Song.mp3\r\n" * 1000)
        process.stdin.flush()
        # Until the program has begun its temporary page, or a few seconds.
        for _ in range(100):
            if temporary_pages(work):
                break
            time.sleep(0.1)
        os.kill(process.pid, signal.SIGINT)
        errors = errors_at_end(process, f"reading, run {run}", failures)
        if errors is None:
            continue
        left = sorted(name for name in os.listdir(work) if name != "page.htm")
        with open(page, "rb") as kept:
            old_page = kept.read()
        if process.returncode != STATUS_CONTROL_C_EXIT_LOW_BYTE or left or old_page != OLD_PAGE:
            failures.append(f"reading, run {run}: exit {process.returncode}, left {left}, "
                            f"page {old_page[:20]!r}, errors {errors[:200]!r}")
    os.remove(page)


def interrupt_while_copying(wine, program, hold_open, work, failures):
    """Returns how many runs the interrupt came in the copy."""
    listing = os.path.join(work, "listing.txt")
    with open(listing, "w", newline="") as text:
        text.write(" Volume in drive D is MUSIC\r\n Directory of D:\\\r\n\r\n")
        for i in range(400000):
            text.write(f"SONG{i % 100000:05}  MP3     1,024  07-04-99  8:15p "
                       f"The song of the page number {i}.mp3\r\n")
    page = os.path.join(work, "page.htm")
    whole_size = None
    hits = 0
    for run in range(RUNS + 1):
        with open(page, "wb") as old:
            old.write(OLD_PAGE)
        page_file = os.stat(page).st_ino
        holder = subprocess.Popen([wine, hold_open, "page.htm"], cwd=work,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            if holder.stdout.readline().strip() != b"held":
                failures.append(f"copying, run {run}: hold_open.exe did not hold the page")
                continue
            process = subprocess.Popen([wine, program, "listing.txt", "page.htm"], cwd=work,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            # The first run goes whole; every other is interrupted as soon as
            # the old page changes, which the copy in place does first.
            while run > 0 and process.poll() is None:
                try:
                    if os.stat(page).st_size != len(OLD_PAGE):
                        os.kill(process.pid, signal.SIGINT)
                        break
                except FileNotFoundError:
                    pass
            errors = errors_at_end(process, f"copying, run {run}", failures)
            if errors is None:
                continue
        finally:
            holder.stdin.close()
            holder.wait()
        size = os.stat(page).st_size
        left = temporary_pages(work)
        in_place = os.stat(page).st_ino == page_file
        if run == 0:
            whole_size = size
            if process.returncode != 0 or left or not in_place or size <= len(OLD_PAGE):
                failures.append(f"copying, whole run: exit {process.returncode}, left {left}, "
                                f"in place {in_place}, size {size}, errors {errors[:200]!r}")
            continue
        interrupted = process.returncode == STATUS_CONTROL_C_EXIT_LOW_BYTE
        if interrupted and size < whole_size:
            hits += 1
        # An interrupt that came once the run had ended finds the page whole.
        if left or not in_place or not (interrupted or
                                        (process.returncode == 0 and size == whole_size)):
            failures.append(f"copying, run {run}: exit {process.returncode}, left {left}, "
                            f"in place {in_place}, size {size} of {whole_size}, "
                            f"errors {errors[:200]!r}")
    if hits == 0 and not failures:
        failures.append("copying: no interrupt came while the page was copied")
    return hits


def main():
    wine, program, hold_open = sys.argv[1], sys.argv[2], sys.argv[3]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        interrupt_while_reading(wine, program, work, failures)
        hits = interrupt_while_copying(wine, program, hold_open, work, failures)
    for failure in failures:
        print(failure)
    print(f"{len(failures)} failed; {hits} of {RUNS} interrupts came in the copy in place")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
