#!/usr/bin/env python3
"""The catalog page at scale, side by side with the classic page in one
Chromium run: writes a generated listing of ENTRIES entries in FOLDERS folders,
makes its classic page and its catalog page, opens each in headless Chromium,
and prints the page sizes, the time to first content (first-contentful-paint)
and to the load event, and the time that a search takes from the keystroke to
the next frame (on the classic page, the browser's own find, window.find).

usage: catalog_scale.py CDLISTPAGE CATALOG_FEED [--entries N] [--folders N]
           [--work DIR] [--check]

With --check it exits 1 where the catalog misses a target: drawn after its load
in at most 0.1 times the classic page's time (the classic page paints its
heading at once and then nothing until it has laid out every line), each search
in at most 300 ms.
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


def generate(entries, folders, seed=1999):
    """The listing's bytes and its records (one disc), with the same entries."""
    rng = random.Random(seed)
    lines = [" Volume in drive D is SCALE", " Volume Serial Number is 3F21-0A1C", ""]
    disc = catalog_pages.Disc("scale.txt", "SCALE", "SCALE", "3F21-0A1C")
    per_folder, extra = divmod(entries, folders)
    for number in range(folders):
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
    return ("\r\n".join(lines)).encode("ascii"), [disc]


def open_page(driver, page):
    """Opens the page; yields the seconds from the start to its first content
    (first-contentful-paint), its largest content (largest-contentful-paint),
    the load event, and the first frame drawn after the load."""
    driver.get("about:blank")
    driver.get(page.as_uri())
    timing = driver.execute_async_script("""
        const done = arguments[0];
        requestAnimationFrame(() => setTimeout(() => {
          const frame = performance.now();
          const paint = performance.getEntriesByName('first-contentful-paint')[0];
          const nav = performance.getEntriesByType('navigation')[0];
          new PerformanceObserver(list => {
            const largest = list.getEntries().pop();
            done([paint.startTime, largest.startTime, nav.loadEventEnd, frame]);
          }).observe({type: 'largest-contentful-paint', buffered: true});
        }, 0));""")
    return tuple(t / 1000 for t in timing)


def search_time(driver, query):
    """Milliseconds from setting the search field to the end of the next frame."""
    return driver.execute_async_script("""
        const [query, done] = arguments;
        const field = document.getElementById('search');
        const start = performance.now();
        field.value = query;
        field.dispatchEvent(new Event('input', {bubbles: true}));
        requestAnimationFrame(() => setTimeout(() => done(
            [performance.now() - start, document.getElementById('matches').textContent]), 0));
        """, query)


def find_time(driver, query):
    """Milliseconds that the browser's own find takes on the page, to the next frame."""
    return driver.execute_async_script("""
        const [query, done] = arguments;
        const start = performance.now();
        const found = window.find(query);
        requestAnimationFrame(() => setTimeout(() => done([performance.now() - start, found]), 0));
        """, query)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cdlistpage")
    parser.add_argument("feed")
    parser.add_argument("--entries", type=int, default=200000)
    parser.add_argument("--folders", type=int, default=2000)
    parser.add_argument("--work")
    parser.add_argument("--catalog-from-listing", action="store_true",
                        help="make the catalog with cdlistpage --format catalog, not catalog_feed")
    parser.add_argument("--skip-classic", action="store_true")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    missing = catalog_pages.browser_missing()
    if missing:
        print("catalog scale:", missing)
        return 1 if os.environ.get("CI") == "true" else catalog_pages.SKIPPED

    work = pathlib.Path(args.work or tempfile.mkdtemp(prefix="catalog-scale-"))
    work.mkdir(parents=True, exist_ok=True)
    listing_bytes, discs = generate(args.entries, args.folders)
    listing = work / "scale.txt"
    listing.write_bytes(listing_bytes)
    classic = work / "classic.htm"
    catalog = work / "catalog.html"
    subprocess.run([args.cdlistpage, str(listing), str(classic)], check=True)
    if args.catalog_from_listing:
        subprocess.run([args.cdlistpage, "--format", "catalog", "-o", str(catalog), str(listing)],
                       check=True)
    else:
        catalog_pages.write_page(args.feed, discs, catalog)
    print(f"{args.entries} entries in {args.folders} folders; listing {len(listing_bytes):,} bytes")
    print(f"page sizes: classic {classic.stat().st_size:,} bytes, "
          f"catalog {catalog.stat().st_size:,} bytes")

    failed = False
    driver = catalog_pages.chromium_driver(work, width=1280, height=900)
    try:
        first, largest, load, frame = open_page(driver, catalog)
        print(f"catalog: first content {first:.2f} s, largest content {largest:.2f} s, "
              f"loaded {load:.2f} s, drawn after the load {frame:.2f} s")
        time.sleep(2 + args.entries / 200000)  # the search reads the rows after the load
        times = []
        for query in QUERIES:
            ms, shown = search_time(driver, query)
            times.append(ms)
            print(f"catalog: search {query!r}: {ms:.0f} ms ({shown or 'all shown'})")
        if not args.skip_classic:
            from selenium.common.exceptions import TimeoutException
            try:
                classic_first, classic_largest, classic_load, classic_frame = open_page(driver,
                                                                                        classic)
            except TimeoutException:  # far beyond 10 times the catalog's time
                print("classic: not drawn within the page load timeout of 900 s")
            else:
                print(f"classic: first content {classic_first:.2f} s, largest content "
                      f"{classic_largest:.2f} s, loaded {classic_load:.2f} s, drawn after the "
                      f"load {classic_frame:.2f} s")
                ms, found = find_time(driver, "Cafe d")
                print(f"classic: window.find 'Cafe d': {ms:.0f} ms (found: {found})")
                # The classic page shows its heading at once, then lays out all
                # its lines in one block before it draws again: its time to open
                # is the first frame drawn after the load.
                ratio = frame / classic_frame
                print(f"catalog / classic: first content {first / classic_first:.3f}, largest "
                      f"content {largest / classic_largest:.3f}, drawn after the load "
                      f"{ratio:.3f}")
                failed |= args.check and ratio > 0.1
        failed |= args.check and max(times) > 300
    finally:
        driver.quit()
    print(json.dumps({"entries": args.entries, "result": "missed" if failed else "met"}))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
