#!/usr/bin/env python3
"""Times cdlistpage against copying its listing and against find.

Builds the release program and the listing generator (CMake preset "bench"),
writes listings of the given size under build/bench/out (once: later runs
reuse them), and times, side by side in one run and several times each, on
1 core (`taskset -c 0`), on 2 cores and on all of them:

- the bench's Windows 98 listing and a listing of Windows XP and later
  (`03/14/2004  10:30 PM  4,523,008 name`), each as the classic page, CSV,
  JSON Lines and the catalog page, beside `cat listing > copy`;
- the same tree as the XP listing saved as `dir /s /b`, `tree /f` and
  `ls -lR`, in each format, where the program reads that kind (else a note);
- a folder read directly: a tree of 100,000 files in 5,000 folders (made once
  under build/bench/out/tree), in each format, beside
  `find TREE -printf '%p %s %T@\\n' > list.txt`.

Prints the median times, the ratio to the copy (or to find) and the peak
resident memory of each, and the targets: on all cores the classic page at
most 1.0 times the copy, CSV and the catalog at most 1.5, JSON Lines at most
1.8; on 1 core the classic page at most 2 times; at most 16 MiB peak resident
memory in every format; the folder's classic page at most 0.5 times find; the
other kinds at most 1.5 times the XP listing. The Windows 98 listing saved in
UTF-16 (as Windows PowerShell 5.1 saves it) must give the same page in at
most 2 times as long. Exits 1 when a target is missed. Each output is removed
once it is timed; what stays in build/bench/out is printed at the end.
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
PROGRAM = os.path.join(BUILD, "cdlistpage")
FORMATS = ("classic", "csv", "jsonl", "catalog")
# The most times the copy that each format may take on all cores.
MAX_COPY_RATIO = {"classic": 1.0, "csv": 1.5, "jsonl": 1.8, "catalog": 1.5}
MAX_ONE_CORE_CLASSIC_RATIO = 2.0
MAX_PEAK_MIB = 16.0
MAX_UTF16_RATIO = 2.0
MAX_FIND_RATIO = 0.5
MAX_KIND_RATIO = 1.5  # of a kind's listing to the XP listing of the same tree
KINDS = (("bare", "dir /s /b"), ("tree", "tree /f"), ("ls", "ls -lR"))
TREE_ARTISTS = 50
TREE_ALBUMS = 100  # in each artist's folder: 5,000 album folders
TREE_SONGS = 20  # in each album's folder: 100,000 files


def core_sets():
    """The runs' processors: (label, taskset prefix) for 1, 2 and all cores."""
    cores = os.cpu_count() or 1
    sets = [("1 core", ["taskset", "-c", "0"])]
    if cores > 2:
        sets.append(("2 cores", ["taskset", "-c", "0,1"]))
    sets.append((f"{cores} cores", []))
    return sets


def timed(argv, stdout_path=os.devnull):
    """Runs argv to its end with its output in stdout_path; yields (seconds,
    peak resident memory in KiB).

    The peak comes from /usr/bin/time, which measures its own child: a child
    of this script would count the script's memory from before its exec.
    taskset, given first, hands its processors on to /usr/bin/time's child.
    """
    peak_file = os.path.join(OUT, "peak")
    prefix = []
    while argv and argv[0] == "taskset":
        prefix, argv = argv[:3], argv[3:]
    with open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run(prefix + ["/usr/bin/time", "-f", "%M", "-o", peak_file] + argv, check=True,
                       stdin=subprocess.DEVNULL, stdout=stdout)
        seconds = time.perf_counter() - start
    with open(peak_file) as peak:
        return seconds, int(peak.read().split()[-1])


def remove(path):
    """A new output each time, as a user writes it, not a cut-down old one;
    and none left behind."""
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


def make_listing(path, size, seed, *extra):
    """The generated listing at path, written once."""
    if not os.path.exists(path):
        subprocess.run([os.path.join(BUILD, "bench", "make_listing"), path, str(size), str(seed)]
                       + list(extra), check=True)
    return path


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


def program_commands(source, name):
    """cdlistpage's command for each format on `source`: (what, argv, output)."""
    commands = []
    for out_format in FORMATS:
        output = os.path.join(OUT, f"{name}.{out_format}")
        commands.append((out_format, [PROGRAM, "--format", out_format, "-o", output, source],
                         output))
    return commands


def measure(commands, runs, cores):
    """Times each of `commands` (what, argv, output) on the processors of
    `cores`, in turn within each run, after one run of each that warms the
    cache; yields {what: (median seconds, peak MiB)}."""
    times = {what: [] for what, _, _ in commands}
    peaks = {what: [] for what, _, _ in commands}
    for run in range(runs + 1):
        for what, argv, output in commands:
            stdout = output if argv[0] in ("cat", "find") else os.devnull
            remove(output)
            seconds, peak = timed(cores + argv, stdout)
            remove(output)
            if run:
                times[what].append(seconds)
                peaks[what].append(peak)
    return {what: (statistics.median(times[what]), max(peaks[what]) / 1024) for what in times}


class Table:
    """The figures of one case for each set of processors, and the targets
    they miss."""

    def __init__(self, name, detail, base):
        self.name, self.title = name, f"{name}, {detail}"
        self.base, self.columns, self.misses = base, [], []

    def add(self, label, figures):
        self.columns.append((label, figures))

    def ratio(self, label, what):
        figures = dict(self.columns)[label]
        return figures[what][0] / figures[self.base][0]

    def check(self, met, text):
        if not met:
            self.misses.append(f"{self.name}: {text}")

    def print(self):
        print(f"\n{self.title}")
        print(f"{'':<14}" + "".join(f"{label:^26}" for label, _ in self.columns))
        print(f"{'':<14}" + "   seconds  ratio  peak MiB" * len(self.columns))
        rows = dict.fromkeys(what for _, figures in self.columns for what in figures)
        for what in rows:
            row = f"{what:<14}"
            for label, figures in self.columns:
                if what not in figures:  # timed on all cores only
                    row += f"{'-':>10} {'-':>6} {'-':>9}"
                    continue
                seconds, peak = figures[what]
                row += f"{seconds:10.3f} {self.ratio(label, what):6.2f} {peak:9.1f}"
            print(row)


def listing_case(title, listing, name, args, extra_commands=()):
    """Times the formats of `listing` beside its copy on each set of
    processors; yields its table, with the copy targets checked."""
    copy = os.path.join(OUT, "copy.txt")
    table = Table(title, f"{os.path.getsize(listing) / 2**20:.0f} MiB ({listing})", "cat > copy")
    for label, cores in core_sets():
        commands = [("cat > copy", ["cat", listing], copy)] + program_commands(listing, name)
        if not cores:
            commands += list(extra_commands)
        table.add(label, measure(commands, args.runs, cores))
    one_core, all_cores = table.columns[0][0], table.columns[-1][0]
    for out_format in FORMATS:
        ratio = table.ratio(all_cores, out_format)
        table.check(ratio <= MAX_COPY_RATIO[out_format],
                    f"{out_format} {ratio:.2f} times the copy on {all_cores} "
                    f"(target <= {MAX_COPY_RATIO[out_format]})")
    ratio = table.ratio(one_core, "classic")
    table.check(ratio <= MAX_ONE_CORE_CLASSIC_RATIO,
                f"classic {ratio:.2f} times the copy on {one_core} "
                f"(target <= {MAX_ONE_CORE_CLASSIC_RATIO})")
    check_peaks(table)
    return table


def check_peaks(table):
    for label, figures in table.columns:
        for what, (_, peak) in figures.items():
            if what in FORMATS:
                table.check(peak <= MAX_PEAK_MIB,
                            f"{what} peak {peak:.1f} MiB on {label} (target <= {MAX_PEAK_MIB})")


def windows98_case(args):
    listing = make_listing(os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}.txt"),
                           args.size, args.seed)
    utf16_listing = make_listing(os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}-utf16.txt"),
                                 args.size, args.seed, "--utf16")
    page, utf16_page = os.path.join(OUT, "page.htm"), os.path.join(OUT, "page-utf16.htm")
    for source, output in ((listing, page), (utf16_listing, utf16_page)):
        subprocess.run([PROGRAM, source, output], check=True)
    same = same_bytes(page, utf16_page)
    remove(page)
    utf16 = ("classic UTF-16", [PROGRAM, utf16_listing, utf16_page], utf16_page)
    table = listing_case("Windows 98 listing", listing, "records-98", args, [utf16])
    table.check(same, f"the pages of {listing} and {utf16_listing} differ")
    last = table.columns[-1][0]
    ratio = dict(table.columns)[last]["classic UTF-16"][0] / dict(table.columns)[last]["classic"][0]
    table.check(ratio <= MAX_UTF16_RATIO,
                f"the UTF-16 listing {ratio:.2f} times the classic page (target <= "
                f"{MAX_UTF16_RATIO})")
    return [table]


def kinds_case(args, xp_table):
    """The XP listing's tree saved as the other kinds, each timed where the
    program reads it."""
    tables = []
    for kind, command in KINDS:
        sample = make_listing(os.path.join(OUT, f"sample-{kind}.txt"), 0, args.seed,
                              f"--kind={kind}")
        check = subprocess.run([PROGRAM, "--format", "csv", "-o", "-", sample],
                               capture_output=True, check=True)
        remove(sample)
        if b"no entries found" in check.stderr:
            print(f"\n{command} listing: skipped, as cdlistpage does not read it yet "
                  f"({check.stderr.decode(errors='replace').strip()})")
            continue
        listing = make_listing(os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}-{kind}.txt"),
                               args.size, args.seed, f"--kind={kind}")
        table = listing_case(f"{command} listing", listing, f"records-{kind}", args)
        for label, figures in table.columns:
            xp = dict(xp_table.columns)[label]
            for out_format in FORMATS:
                ratio = figures[out_format][0] / xp[out_format][0]
                table.check(ratio <= MAX_KIND_RATIO,
                            f"{out_format} {ratio:.2f} times the XP listing on {label} "
                            f"(target <= {MAX_KIND_RATIO})")
        tables.append(table)
    return tables


def folder_case(args):
    """Times the folder read directly against find."""
    tree = os.path.join(OUT, "tree")
    make_tree(tree)
    find_list = os.path.join(OUT, "list.txt")
    table = Table("folder read directly", f"{tree} ({TREE_ARTISTS * TREE_ALBUMS:,} album folders, "
                  f"{TREE_ARTISTS * TREE_ALBUMS * TREE_SONGS:,} files)", "find -printf")
    for label, cores in core_sets():
        commands = [("find -printf", ["find", tree, "-printf", "%p %s %T@\\n"], find_list)]
        table.add(label, measure(commands + program_commands(tree, "tree"), args.runs, cores))
    all_cores = table.columns[-1][0]
    ratio = table.ratio(all_cores, "classic")
    table.check(ratio <= MAX_FIND_RATIO,
                f"classic {ratio:.2f} times find on {all_cores} (target <= {MAX_FIND_RATIO})")
    check_peaks(table)
    return [table]


def print_left_behind():
    """What the bench keeps in build/bench/out for later runs."""
    usage = subprocess.run(["du", "-s", "--block-size=1M", OUT], capture_output=True, text=True)
    listings = sorted(name for name in os.listdir(OUT) if name.endswith(".txt"))
    print(f"\nbuild/bench/out keeps {usage.stdout.split()[0]} MiB on the disk for later runs: "
          f"{', '.join(listings)}" + (" and the folder tree" if os.path.isdir(
              os.path.join(OUT, "tree")) else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=256, help="listing size in MiB (256)")
    parser.add_argument("--seed", type=int, default=1999, help="generator seed (1999)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each command (5)")
    parser.add_argument("--only", choices=("listings", "kinds", "folder"),
                        help="time only the listings of Windows 98 and XP, or these and the "
                        "other kinds, or only the folder read directly")
    args = parser.parse_args()

    subprocess.run(["cmake", "--preset", "bench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    # Six build jobs at most: the machine is shared.
    subprocess.run(["cmake", "--build", "--preset", "bench", "--parallel", "6"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    os.makedirs(OUT, exist_ok=True)
    print(f"cdlistpage bench: {os.cpu_count()} cores, median of {args.runs} runs; "
          "ratio: to the copy (to find for the folder)")
    tables = []

    def done(new_tables):
        for table in new_tables:
            table.print()
        tables.extend(new_tables)

    try:
        if args.only != "folder":
            done(windows98_case(args))
            xp = make_listing(os.path.join(OUT, f"listing-{args.size}MiB-{args.seed}-xp.txt"),
                              args.size, args.seed, "--kind=xp")
            done([listing_case("Windows XP listing", xp, "records-xp", args)])
            if args.only != "listings":
                done(kinds_case(args, tables[-1]))
        if args.only in (None, "folder"):
            done(folder_case(args))
    finally:
        for name in os.listdir(OUT):
            if not name.endswith(".txt") and name != "tree":
                remove(os.path.join(OUT, name))
        remove(os.path.join(OUT, "copy.txt"))
        remove(os.path.join(OUT, "list.txt"))
    misses = [miss for table in tables for miss in table.misses]
    print("\ntargets: " + ("all met" if not misses else "missed:\n  " + "\n  ".join(misses)))
    print_left_behind()
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
