"""What the catalog page tests share: records written in the form that
catalog_feed reads, pages made from them, and headless Chromium driven
through Selenium.

Selenium, Chromium and chromedriver are Debian's (python3-selenium, chromium,
chromium-driver); this module runs under Debian's own /usr/bin/python3.
"""

import os
import pathlib
import subprocess
import tempfile
from dataclasses import dataclass, field
from typing import List, Optional

SKIPPED = 77
CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")


@dataclass
class Entry:
    name: str
    kind: str = "file"  # file, folder or link
    size: Optional[int] = None
    modified: Optional[str] = None  # YYYY-MM-DDTHH:MM
    target: str = ""


@dataclass
class Folder:
    path: str
    entries: List[Entry] = field(default_factory=list)


@dataclass
class Disc:
    listing: str
    name: str
    label: str = ""
    serial: str = ""
    folders: List[Folder] = field(default_factory=list)


def escaped(text):
    """A field of a record line: %, tabs, line ends and other controls as %XX."""
    return "".join(f"%{ord(c):02X}" if c == "%" or ord(c) < 0x20 or c == "\x7f" else c
                   for c in text)


def record_lines(discs):
    """The lines of the records of `discs`, as catalog_feed reads them."""
    for disc in discs:
        yield "\t".join(["disc"] + [escaped(t) for t in (disc.listing, disc.name, disc.label,
                                                          disc.serial)])
        for folder in disc.folders:
            yield "folder\t" + escaped(folder.path)
            for e in folder.entries:
                yield "\t".join(["entry", e.kind, escaped(e.name),
                                 "" if e.size is None else str(e.size), e.modified or "",
                                 escaped(e.target)])
        yield "end"


def write_page(feed, discs, page, title=None):
    """Writes the catalog page of `discs` to `page` through catalog_feed."""
    page = pathlib.Path(page)
    records = page.with_suffix(".records")
    with open(records, "w", encoding="utf-8", newline="\n") as out:
        for line in record_lines(discs):
            out.write(line + "\n")
    subprocess.run([feed, str(records), str(page)] + ([title] if title is not None else []),
                   check=True)
    return page


def shown_size(size):
    """A size as the page shows it, in steps of 1024 bytes."""
    if size < 1024:
        return f"{size} B"
    units = ["KB", "MB", "GB", "TB", "PB", "EB"]
    unit = 0
    while unit + 1 < len(units) and size >> (10 * (unit + 2)):
        unit += 1
    below = size >> (10 * unit)
    tenths = (below * 10 + 512) // 1024
    if tenths < 1000:
        return f"{tenths // 10}.{tenths % 10} {units[unit]}"
    whole = (below + 512) // 1024
    if whole < 1024 or unit + 1 == len(units):
        return f"{whole} {units[unit]}"
    return f"1.0 {units[unit + 1]}"


def chromium_driver(work, javascript=True, width=1280, height=900):
    """A headless Chromium under Selenium, logging every request it makes."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(dir=work, prefix="profile-")
    for argument in ("--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", f"--window-size={width},{height}",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    if not javascript:
        options.add_experimental_option("prefs", {"profile.managed_default_content_settings.javascript": 2})
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(options=options, service=Service(executable_path=CHROMEDRIVER))
    driver.set_page_load_timeout(900)
    driver.set_script_timeout(300)
    return driver


def browser_missing():
    """Why the browser tests cannot run here, or None."""
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            return f"{path} is missing (Debian packages chromium and chromium-driver)"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "selenium is missing (Debian package python3-selenium, for /usr/bin/python3)"
    return None


def example_pages(cdlistpage, examples, work):
    """The catalog page of every example listing, made by cdlistpage, and the
    discs it should show, as cdlistpage's JSON Lines of the same listings tell
    them (which name no folder without entries)."""
    import json
    listings = sorted(str(p) for p in pathlib.Path(examples).glob("*.txt"))
    page = pathlib.Path(work) / "examples.html"
    subprocess.run([cdlistpage, "--format", "catalog", "-o", str(page)] + listings, check=True)
    lines = subprocess.run([cdlistpage, "--format", "jsonl", "-o", "-"] + listings, check=True,
                           capture_output=True).stdout.decode("utf-8").splitlines()
    discs = {listing: None for listing in listings}
    for line in lines:
        record = json.loads(line)
        disc = discs[record["listing"]]
        if disc is None:
            disc = discs[record["listing"]] = Disc(record["listing"], record["disc"], "",
                                                   record["serial"] or "")
        if not disc.folders or disc.folders[-1].path != record["folder"]:
            disc.folders.append(Folder(record["folder"]))
        disc.folders[-1].entries.append(Entry(record["name"], record["type"], record["size"],
                                              record["modified"], record["target"] or ""))
    return page, [disc for disc in discs.values() if disc is not None]


class Check:
    """Counts the failed checks of a test, each printed as it fails."""

    def __init__(self):
        self.failures = 0

    def equal(self, what, got, expected):
        if got != expected:
            print(f"FAIL {what}: {got!r}, expected {expected!r}")
            self.failures += 1

    def true(self, what, condition):
        if not condition:
            print(f"FAIL {what}")
            self.failures += 1
