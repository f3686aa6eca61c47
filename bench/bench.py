#!/usr/bin/env python3
"""Times cdlistpage against copying the listing and against `wc -w`.

Builds the release program and the listing generator (CMake preset "bench"),
writes a listing in the `dir /s` layout of the given size under build/bench/,
then runs in turn, several times each: cdlistpage, `cat listing > page` (the
floor for any program that reads the listing and writes a page) and `wc -w`.
Prints the median times, both ratios, cdlistpage's throughput and its peak
resident memory. Exits 1 when cdlistpage misses a target: at most 2 times the
copy and at most 4 MiB of peak resident memory. The ratio to `wc -w` is
printed against its target of 0.15 but does not set the exit status: on a
busy machine it varies too much from run to run. The same listing saved in
UTF-16 (as Windows PowerShell 5.1 saves it) is converted too: it must give
the same page in at most 2 times as long. Then times the same listing
as CSV, as JSON Lines and as the catalog page beside the copy: each at most 3
times the copy, with at most the listing's size and 16 MiB of peak resident
memory. Each page is
removed once it is timed, so only the listing, which later runs reuse, stays
in build/bench/out; the last line tells how much that is.

With --folder, times instead a folder read directly: a tree of 100,000 files
in 5,000 folders (made once under build/bench/out/tree), read with the cache
warm by cdlistpage into the classic page and into CSV, beside `find TREE
-printf '%p %s %T@\\n' > list.txt`, which writes a listing of the same tree.
Exits 1 when the classic page takes longer than find.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
OUT = os.path.join(BUILD, "out")
MAX_COPY_RATIO = 2.0
MAX_WC_RATIO = 0.15
MAX_PEAK_MIB = 4.0
MAX_UTF16_RATIO = 2.0
MAX_RECORDS_COPY_RATIO = 3.0
RECORDS_PEAK_SLACK_MIB = 16.0
TREE_ARTISTS = 50
TREE_ALBUMS = 100  # in each artist's folder: 5,000 album folders
TREE_SONGS = 20  # in each album's folder: 100,000 files


def timed(argv, stdout_path=os.devnull):
    """Runs argv to its end with its output in stdout_path; yields (seconds,
    peak resident memory in KiB).

    The peak comes from /usr/bin/time, which measures its own child: a child
    of this script would count the script's memory from before its exec.
    """
    peak_file = os.path.join(OUT, "peak")
    with open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + argv, check=True,
                       stdin=subprocess.DEVNULL, stdout=stdout)
        seconds = time.perf_counter() - start
    with open(peak_file) as peak:
        return seconds, int(peak.read().split()[-1])


def remove(path):
    """A new page each time, as a user writes it, not a cut-down old one; and
    no page left behind."""
    if os.path.exists(path):
        os.remove(path)


def same_bytes(first, second):
    """True when the two files hold the same bytes."""
    with open(first, "rb") as a, open(second, "rb") as b:
        while True:
            block_a, block_b = a.read(1 << 20), b.read(1 << 20)
            if block_a != block_b:
                return False
            if not block_a:
                return True


def make_tree(tree):
    """The tree of the folder case, made once: sparse files of song sizes."""
    if os.path.exists(os.path.join(tree, "complete")):
        return
    for artist in range(TREE_ARTISTS):
        for album in range(TREE_ALBUMS):
            folder = os.path.join(tree, f"Artist {artist:02}", f"Album {album:03} (Live)")
            os.makedirs(folder, exist_ok=True)
            for song in range(TREE_SONGS):
                name = os.path.join(folder, f"{song + 1:02} - Song number {song + 1}.mp3")
                with open(name, "wb") as file:
                    file.truncate(3_000_000 + 7919 * (artist * album + song))
    open(os.path.join(tree, "complete"), "wb").close()


def tell_what_is_left():
    """Prints how much the runs leave in build/bench/out for later ones."""
    files, size = 0, 0
    for folder, _, names in os.walk(OUT):
        for name in names:
            files += 1
            size += os.path.getsize(os.path.join(folder, name))
    print(f"left in {os.path.relpath(OUT)}: {files:,} files, {size / 2**20:,.0f} MiB, "
          f"reused by later runs (remove the folder to free the space)")


def folder_case(args):
    """Times the folder read directly against find; yields the exit status."""
    tree = os.path.join(OUT, "tree")
    make_tree(tree)
    program = os.path.join(BUILD, "cdlistpage")
    page = os.path.join(OUT, "tree.htm")
    csv = os.path.join(OUT, "tree.csv")
    find_list = os.path.join(OUT, "list.txt")
    commands = {
        "cdlistpage": ([program, tree, page], os.devnull),
        "cdlistpage csv": ([program, "--format", "csv", "-o", csv, tree], os.devnull),
        "find -printf": (["find", tree, "-printf", "%p %s %T@\\n"], find_list),
    }
    times = {what: [] for what in commands}
    peaks = {what: [] for what in commands}
    for what, (argv, stdout) in commands.items():  # the cache warmed for each
        timed(argv, stdout)
    for _ in range(args.runs):
        for what, (argv, stdout) in commands.items():
            for output in (page, csv, find_list):
                remove(output)
            seconds, peak = timed(argv, stdout)
            times[what].append(seconds)
            peaks[what].append(peak)
    entries = TREE_ARTISTS * (1 + TREE_ALBUMS * (1 + TREE_SONGS)) + 1
    print(f"tree:           {tree} ({TREE_ARTISTS * TREE_ALBUMS:,} album folders, "
          f"{TREE_ARTISTS * TREE_ALBUMS * TREE_SONGS:,} files), {os.cpu_count()} cores")
    medians = {what: statistics.median(seconds) for what, seconds in times.items()}
    for what, seconds in medians.items():
        print(f"{what + ':':<16}{seconds:.3f} s median of {args.runs}, "
              f"{entries / seconds / 1e3:.0f} thousand entries/s, "
              f"peak resident {max(peaks[what]) / 1024:.2f} MiB")
    ratio = medians["cdlistpage"] / medians["find -printf"]
    print(f"find ratio:     {ratio:.2f} (target <= 1.0)")
    for output in (page, csv, find_list, os.path.join(OUT, "peak")):
        remove(output)
    tell_what_is_left()
    return 0 if ratio <= 1.0 else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=256, help="listing size in MiB (256)")
    parser.add_argument("--seed", type=int, default=1999, help="generator seed (1999)")
    parser.add_argument("--runs", type=int, default=7, help="runs of each command (7)")
    parser.add_argument("--folder", action="store_true",
                        help="time a folder read directly against find, in place of the listing")
    args = parser.parse_args()

    subprocess.run(["cmake", "--preset", "bench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "bench"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    os.makedirs(OUT, exist_ok=True)
    if args.folder:
        return folder_case(args)
    listing = os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}.txt")
    page = os.path.join(OUT, "page.htm")
    copy = os.path.join(OUT, "copy.htm")
    utf16_listing = os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}-utf16.txt")
    utf16_page = os.path.join(OUT, "page-utf16.htm")
    for path, extra in ((listing, []), (utf16_listing, ["--utf16"])):
        if not os.path.exists(path):
            subprocess.run([os.path.join(BUILD, "bench", "make_listing"), path, str(args.size),
                            str(args.seed)] + extra, check=True)
    size = os.path.getsize(listing)

    ours, utf16, copies, words, peaks = [], [], [], [], []
    for path in (page, utf16_page, copy):
        remove(path)
    try:
        for _ in range(args.runs):
            seconds, peak = timed([os.path.join(BUILD, "cdlistpage"), listing, page])
            ours.append(seconds)
            peaks.append(peak)
            utf16.append(timed([os.path.join(BUILD, "cdlistpage"), utf16_listing, utf16_page])[0])
            same = len(utf16) > 1 or same_bytes(page, utf16_page)  # the first run's pages
            remove(page)
            remove(utf16_page)
            if not same:
                print(f"the pages of {listing} and {utf16_listing} differ", file=sys.stderr)
                return 1
            copies.append(timed(["cat", listing], copy)[0])
            remove(copy)
            words.append(timed(["wc", "-w", listing])[0])
    finally:
        for path in (page, utf16_page, copy, os.path.join(OUT, "peak")):
            remove(path)

    ours, utf16, copies, words = (statistics.median(times)
                                  for times in (ours, utf16, copies, words))
    copy_ratio, wc_ratio, peak_mib = ours / copies, ours / words, max(peaks) / 1024
    utf16_ratio = utf16 / ours
    print(f"listing:        {listing} ({size / 2**20:.0f} MiB), {os.cpu_count()} cores")
    for what, seconds in (("cdlistpage", ours), ("cat > page", copies), ("wc -w", words),
                          ("UTF-16 listing", utf16)):
        print(f"{what + ':':<16}{seconds:.3f} s median of {args.runs}, "
              f"{size / 1e6 / seconds:.0f} MB/s")
    print(f"copy ratio:     {copy_ratio:.2f} (target <= {MAX_COPY_RATIO})")
    print(f"wc -w ratio:    {wc_ratio:.3f} (target <= {MAX_WC_RATIO}, not part of the exit status)")
    print(f"peak resident:  {peak_mib:.2f} MiB (target <= {MAX_PEAK_MIB})")
    print(f"UTF-16 ratio:   {utf16_ratio:.2f} (target <= {MAX_UTF16_RATIO}; the same listing, "
          f"{os.path.getsize(utf16_listing) / 2**20:.0f} MiB in UTF-16)")
    met = (copy_ratio <= MAX_COPY_RATIO and peak_mib <= MAX_PEAK_MIB
           and utf16_ratio <= MAX_UTF16_RATIO)
    most_peak_mib = size / 2**20 + RECORDS_PEAK_SLACK_MIB
    for out_format in ("csv", "jsonl", "catalog"):
        records = os.path.join(OUT, "records." + out_format)
        times, peaks = [], []
        for _ in range(args.runs):
            remove(records)
            seconds, peak = timed([os.path.join(BUILD, "cdlistpage"), "--format", out_format,
                                   "-o", records, listing])
            remove(records)
            times.append(seconds)
            peaks.append(peak)
        remove(records)
        seconds, peak = statistics.median(times), max(peaks) / 1024
        print(f"{out_format + ':':<16}{seconds:.3f} s median of {args.runs}, "
              f"{seconds / copies:.2f} times the copy (target <= {MAX_RECORDS_COPY_RATIO}), "
              f"peak {peak:.1f} MiB (target <= {most_peak_mib:.0f})")
        met = met and seconds / copies <= MAX_RECORDS_COPY_RATIO and peak <= most_peak_mib
    remove(os.path.join(OUT, "peak"))
    tell_what_is_left()
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
