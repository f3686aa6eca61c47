#!/usr/bin/env python3
"""Times cdlistpage against `wc -w` on a large synthetic listing.

Builds the release program and the listing generator (CMake preset "bench"),
writes a listing in the `dir /s` layout of the given size, then runs
cdlistpage and `wc -w` on it in turn, several times each, and prints the
median times, their ratio, cdlistpage's throughput and its peak resident
memory. Exits 1 when cdlistpage misses its targets: at most 0.33 of the
`wc -w` time, and at most 4 MiB of peak resident memory.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
OUT = os.path.join(ROOT, "bench", "out")
MAX_RATIO = 0.33
MAX_PEAK_MIB = 4.0


def timed(argv, stdin_text=""):
    """Runs argv to its end; yields (seconds, peak resident memory in KiB).

    The peak comes from /usr/bin/time, which measures its own child: a child
    of this script would count the script's memory from before its exec.
    """
    peak_file = os.path.join(OUT, "peak")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + argv, check=True,
                   input=stdin_text.encode(), stdout=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    with open(peak_file) as peak:
        return seconds, int(peak.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=256, help="listing size in MiB (256)")
    parser.add_argument("--seed", type=int, default=1999, help="generator seed (1999)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each command (5)")
    args = parser.parse_args()

    subprocess.run(["cmake", "--preset", "bench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "bench"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    os.makedirs(OUT, exist_ok=True)
    listing = os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}.txt")
    page = os.path.join(OUT, "page.htm")
    if not os.path.exists(listing):
        subprocess.run([os.path.join(BUILD, "bench", "make_listing"), listing, str(args.size),
                        str(args.seed)], check=True)
    size = os.path.getsize(listing)

    ours, theirs, peaks = [], [], []
    for _ in range(args.runs):
        if os.path.exists(page):
            os.remove(page)  # a new page, as a user writes it, not a cut-down old one
        seconds, peak = timed([os.path.join(BUILD, "cdlistpage")], f"{listing}\n{page}\n")
        ours.append(seconds)
        peaks.append(peak)
        theirs.append(timed(["wc", "-w", listing])[0])

    ratio = statistics.median(ours) / statistics.median(theirs)
    peak_mib = max(peaks) / 1024
    print(f"listing:        {listing} ({size / 2**20:.0f} MiB), {os.cpu_count()} cores")
    print(f"cdlistpage:     {statistics.median(ours):.3f} s median of {args.runs}, "
          f"{size / 1e6 / statistics.median(ours):.0f} MB/s")
    print(f"wc -w:          {statistics.median(theirs):.3f} s median of {args.runs}, "
          f"{size / 1e6 / statistics.median(theirs):.0f} MB/s")
    print(f"time ratio:     {ratio:.3f} (target <= {MAX_RATIO})")
    print(f"peak resident:  {peak_mib:.2f} MiB (target <= {MAX_PEAK_MIB})")
    return 0 if ratio <= MAX_RATIO and peak_mib <= MAX_PEAK_MIB else 1


if __name__ == "__main__":
    sys.exit(main())
