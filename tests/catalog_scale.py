#!/usr/bin/env python3
"""The catalog page at scale, side by side with the classic page in one
Chromium run: writes a generated listing of ENTRIES entries in FOLDERS folders,
makes its catalog page (and with --classic its classic page), opens each in
headless Chromium, and prints the page sizes, the time to first content
(first-contentful-paint), to the load event and to the first screen, and the
time that a search takes from the keystroke to the next frame.

usage: catalog_scale.py CDLISTPAGE CATALOG_FEED [--entries N] [--folders N]
           [--discs N] [--work DIR] [--classic] [--check]

It prints too the browser's own find on the catalog, the time to scroll to
its end and back, and the renderer's resident memory. With --check it exits 1
where the catalog misses a target: its first screen and a first search within
1 s of opening at up to 200,000 entries (2 s beyond), each keystroke within
50 ms (150 ms beyond), the browser's find within 500 ms, the renderer within
1 GiB, at most 80 bytes of page an entry.
Run it with Debian's /usr/bin/python3 (python3-selenium).
"""

import argparse
import json
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_pages  # noqa: E402

WORDS = ["Midnight", "Rain", "Blue", "Notes", "Sunrise", "Live", "Home", "Long", "Way", "River",
         "Summer", "Night", "Dance", "Remix", "Acoustic", "Of", "The", "&", "Cafe", "(Edit)",
         "Version", "Heart", "Road", "Train", "Uber", "Nino"]
QUERIES = ["c", "ca", "caf", "cafe", "cafe d", "x", "", "uber", "folder 0042", ""]


def generate(entries, folders, discs=1, seed=1999):
    """The listing's bytes and its records, with the same entries: `discs`
    discs, each with its share of the folders, and the entries shared among
    the folders."""
    rng = random.Random(seed)
    lines = [" Volume in drive D is SCALE", " Volume Serial Number is 3F21-0A1C", ""]
    shelf = [catalog_pages.Disc(f"scale{d + 1:03d}.txt", f"SCALE_{d + 1:03d}", f"SCALE_{d + 1:03d}",
                                f"3F21-{d:04X}") for d in range(discs)]
    per_folder, extra = divmod(entries, folders)
    for number in range(folders):
        disc = shelf[number * discs // folders]
        path = f"D:\\Music\\Folder {number:04d}"
        lines += [f" Directory of {path}", "",
                  ".              <DIR>        07-04-99  8:12p .",
                  "..             <DIR>        07-04-99  8:12p .."]
        folder = catalog_pages.Folder(path)
        count = per_folder + (number < extra)
        total = 0
        for _ in range(count):
            words = []
            while sum(len(w) + 1 for w in words) < 10 + rng.randrange(60):
                words.append(rng.choice(WORDS))
            name = " ".join(words) + ".mp3"
            size = 100000 + rng.randrange(9000000)
            month, day, hour, minute = 1 + rng.randrange(12), 1 + rng.randrange(28), \
                rng.randrange(24), rng.randrange(60)
            shown_hour = (hour % 12) or 12
            lines.append(f"{'TRACK~1':<8} MP3 {size:>13,}  {month:02d}-{day:02d}-99 "
                         f"{shown_hour:2d}:{minute:02d}{'p' if hour >= 12 else 'a'} {name}")
            folder.entries.append(catalog_pages.Entry(
                name.replace("Cafe", "Café").replace("Uber", "Über"), "file", size,
                f"1999-{month:02d}-{day:02d}T{hour:02d}:{minute:02d}"))
            total += size
        lines.append(f"       {count:3d} file(s) {total:>14,} bytes")
        lines.append("")
        disc.folders.append(folder)
    lines += ["     Total files listed:", f"    {entries} file(s)", ""]
    return ("\r\n".join(lines)).encode("ascii"), shelf


# Run in the page before its own script: the time of the first frame in which
# the catalog has drawn its lines.
FIRST_SCREEN = """
  (function wait() {
    requestAnimationFrame(() => {
      const drawn = document.querySelector('.drawn');
      if (drawn && drawn.childElementCount) window.firstScreen = performance.now(); else wait();
    });
  })();"""


def open_page(driver, page):
    """Opens the page; yields the seconds from the start to its first content
    (first-contentful-paint), its load event, and its first screen (the first
    frame with its lines drawn; for a page without them, the first frame after
    the load)."""
    driver.get("about:blank")
    script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": FIRST_SCREEN})
    driver.get(page.as_uri())
    timing = driver.execute_async_script("""
        const done = arguments[0];
        (function wait() {
          requestAnimationFrame(() => setTimeout(() => {
            if (document.readyState !== 'complete') return wait();
            const paint = performance.getEntriesByName('first-contentful-paint')[0];
            const nav = performance.getEntriesByType('navigation')[0];
            done([paint.startTime, nav.loadEventEnd, window.firstScreen || performance.now()]);
          }, 0));
        })();""")
    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                           {"identifier": script["identifier"]})
    return tuple(t / 1000 for t in timing)


def search_time(driver, query):
    """Milliseconds from setting the search field to the end of the next frame,
    the count shown, and the time of that frame since the page's start."""
    return driver.execute_async_script("""
        const [query, done] = arguments;
        const field = document.getElementById('search');
        const start = performance.now();
        field.value = query;
        field.dispatchEvent(new Event('input', {bubbles: true}));
        requestAnimationFrame(() => setTimeout(() => done([performance.now() - start,
            document.getElementById('matches').textContent, performance.now()]), 0));
        """, query)


def find_time(driver, query):
    """Milliseconds that the browser's own find takes on the page, to the next frame."""
    return driver.execute_async_script("""
        const [query, done] = arguments;
        const start = performance.now();
        const found = window.find(query);
        requestAnimationFrame(() => setTimeout(() => done([performance.now() - start, found]), 0));
        """, query)


def renderer_memory(driver):
    """The resident bytes of the browser's page processes that this driver started."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry.name))
        except (OSError, ValueError, IndexError):
            continue
    pending, total = [driver.service.process.pid], 0
    while pending:
        pid = pending.pop()
        pending += children.get(pid, [])
        try:
            if b"--type=renderer" in (pathlib.Path("/proc") / str(pid) / "cmdline").read_bytes():
                status = (pathlib.Path("/proc") / str(pid) / "status").read_text()
                total += int(status.split("VmRSS:")[1].split()[0]) * 1024
        except (OSError, IndexError):
            continue
    return total


def scroll_time(driver):
    """Milliseconds to scroll to the end of the page and draw it, and back."""
    return driver.execute_async_script("""
        const done = arguments[0];
        const start = performance.now();
        window.scrollTo(0, document.documentElement.scrollHeight);
        requestAnimationFrame(() => setTimeout(() => {
          const end = performance.now() - start;
          const name = document.querySelector('.drawn').lastElementChild.querySelector('.name');
          const last = name ? name.textContent : '';
          window.scrollTo(0, 0);
          requestAnimationFrame(() => setTimeout(() => done([end, performance.now() - start, last]), 0));
        }, 0));""")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cdlistpage")
    parser.add_argument("feed")
    parser.add_argument("--entries", type=int, default=200000)
    parser.add_argument("--folders", type=int, default=20000)
    parser.add_argument("--discs", type=int, default=1)
    parser.add_argument("--work")
    parser.add_argument("--catalog-from-listing", action="store_true",
                        help="make the catalog with cdlistpage --format catalog, not catalog_feed "
                        "(one disc)")
    parser.add_argument("--classic", action="store_true", help="open the classic page too")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    missing = catalog_pages.browser_missing()
    if missing:
        print("catalog scale:", missing)
        return 1 if os.environ.get("CI") == "true" else catalog_pages.SKIPPED

    work = pathlib.Path(args.work or tempfile.mkdtemp(prefix="catalog-scale-"))
    work.mkdir(parents=True, exist_ok=True)
    listing_bytes, discs = generate(args.entries, args.folders, args.discs)
    listing = work / "scale.txt"
    listing.write_bytes(listing_bytes)
    classic = work / "classic.htm"
    catalog = work / "catalog.html"
    if args.catalog_from_listing:
        subprocess.run([args.cdlistpage, "--format", "catalog", "-o", str(catalog), str(listing)],
                       check=True)
    else:
        catalog_pages.write_page(args.feed, discs, catalog)
    size = catalog.stat().st_size
    print(f"{args.entries} entries in {args.folders} folders on {args.discs} discs; listing "
          f"{len(listing_bytes):,} bytes; catalog {size:,} bytes, {size / args.entries:.1f} "
          "bytes an entry")
    # The targets: the first screen and a first search within 1 s at 200,000
    # entries, 2 s at 1,000,000; a keystroke within 50 ms and 150 ms.
    large = args.entries > 200000
    most_open, most_key = (2.0, 150) if large else (1.0, 50)
    # A shared machine may stall a run now and then: a target missed is
    # measured once more, and missed only when it is missed again.
    for attempt in range(2 if args.check else 1):
        failed = []
        driver = catalog_pages.chromium_driver(work, width=1280, height=900)
        try:
            first, load, screen = open_page(driver, catalog)
            ms, shown, searched = search_time(driver, "cafe d")
            opened = searched / 1000
            print(f"catalog: first content {first:.2f} s, loaded {load:.2f} s, first screen "
                  f"{screen:.2f} s, first search {ms:.0f} ms ({shown}), its hits drawn {opened:.2f} s "
                  "after opening")
            if opened > most_open:
                failed.append(f"opened and searched in {opened:.2f} s")
            times = []
            for query in QUERIES:
                ms, shown, _ = search_time(driver, query)
                times.append(ms)
                print(f"catalog: search {query!r}: {ms:.0f} ms ({shown or 'all shown'})")
            if max(times) > most_key:
                failed.append(f"a keystroke took {max(times):.0f} ms")
            ms, found = find_time(driver, "Blue")
            print(f"catalog: the browser's find 'Blue': {ms:.0f} ms (found: {found})")
            if ms > 500:
                failed.append(f"the browser's find took {ms:.0f} ms")
            down, back, last = scroll_time(driver)
            print(f"catalog: scrolled to the end in {down:.0f} ms ({last[:40]!r}), and back, "
                  f"{back:.0f} ms")
            if last != discs[-1].folders[-1].entries[-1].name:
                failed.append(f"the end of the page shows {last!r}")
            memory = renderer_memory(driver)
            print(f"catalog: renderer memory {memory / 2**20:.0f} MiB")
            if memory > 2**30:
                failed.append(f"renderer memory {memory / 2**20:.0f} MiB")
            if size / args.entries > 80:
                failed.append(f"{size / args.entries:.1f} bytes an entry")
            if args.classic:
                from selenium.common.exceptions import TimeoutException
                subprocess.run([args.cdlistpage, str(listing), str(classic)], check=True)
                print(f"classic: {classic.stat().st_size:,} bytes")
                try:
                    classic_first, classic_load, classic_frame = open_page(driver, classic)
                except TimeoutException:
                    print("classic: not drawn within the page load timeout of 900 s")
                else:
                    print(f"classic: first content {classic_first:.2f} s, loaded {classic_load:.2f} "
                          f"s, drawn after the load {classic_frame:.2f} s")
                    ms, found = find_time(driver, "Blue")
                    print(f"classic: the browser's find 'Blue': {ms:.0f} ms (found: {found})")
                    print(f"classic: renderer memory {renderer_memory(driver) / 2**20:.0f} MiB")
        finally:
            driver.quit()
        if not failed or attempt == 1:
            break
        print("catalog scale: missed in the first run, measured again:", "; ".join(failed))
    failed = failed if args.check else []
    for failure in failed:
        print("catalog scale: missed:", failure)
    print(json.dumps({"entries": args.entries, "result": "missed" if failed else "met"}))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
