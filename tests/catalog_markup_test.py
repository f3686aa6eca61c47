#!/usr/bin/env python3
"""Parses catalog pages with an HTML5 parser (html5lib, as a browser parses)
and checks them: no parse error; only the elements and attributes that the
page writes; one script that runs, and each disc's data in a block of JSON
that no browser runs, which holds every folder's path and depth and every
entry's name, size, date and target, in order, and which no name can end; the
disc index with each disc's totals; the page's Content-Security-Policy naming
the hashes of its own script and style; and the page's text in UTF-8.

usage: catalog_markup_test.py CATALOG_FEED [CDLISTPAGE EXAMPLES_DIR]

With CDLISTPAGE and EXAMPLES_DIR, the page of all the example listings is
checked too, against their JSON Lines.

Needs html5lib (Debian package python3-html5lib, for /usr/bin/python3);
without it the test is skipped (exit status 77), except under CI=true.
"""

import base64
import datetime
import hashlib
import json
import os
import pathlib
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_pages  # noqa: E402
from catalog_browser_test import DISCS, SHOWN_NAMES, shown_cells  # noqa: E402
from catalog_pages import Disc, Entry, Folder  # noqa: E402

# Each element the page writes, with the attributes it may have.
ELEMENTS = {
    "html": {"lang"}, "head": set(), "meta": {"charset", "name", "content", "http-equiv"},
    "title": set(), "style": set(), "script": {"type", "class"}, "body": set(), "header": set(),
    "h1": set(), "p": {"class"}, "div": {"class", "role"}, "label": {"for"},
    "input": {"type", "id", "autocomplete", "spellcheck"},
    "output": {"id", "for", "aria-live"}, "main": {"id"},
    "section": {"class", "aria-labelledby"}, "h2": {"id"}, "table": {"aria-labelledby"},
    "thead": set(), "tbody": set(), "tr": {"id"}, "th": {"scope"}, "td": set(),
    "span": {"class", "title"}, "meter": {"aria-hidden", "value"}, "footer": {"class"},
}


def text_of(element):
    return (element.text or "") + "".join(text_of(child) + (child.tail or "")
                                          for child in element)


def minutes(modified):
    """A date as the page's data holds it: minutes since 1970 began, as a
    string where the listing tells the day only."""
    if not modified:
        return None
    day_only = len(modified) == len("YYYY-MM-DD")
    moment = datetime.datetime.strptime(modified, "%Y-%m-%d" if day_only else "%Y-%m-%dT%H:%M")
    since = int((moment - datetime.datetime(1970, 1, 1)).total_seconds()) // 60
    return str(since) if day_only else since


def folders_of(values):
    """A disc's data read as the page's script reads it: its names, and each
    folder as its depth, path and entries (name, size, minutes, target)."""
    folders, i = [], 5
    while i < len(values):
        if isinstance(values[i], int):
            folders.append((values[i], values[i + 1], []))
            i += 2
        else:
            link = values[i + 1] == -3
            folders[-1][2].append(tuple(values[i:i + 3]) + ((values[i + 3],) if link else ("",)))
            i += 4 if link else 3
    return values[:5], folders


def expected_folders(disc, shown=lambda text: text):
    """What a disc's data should hold: its names, and its folders."""
    folders, open_paths = [], []
    for folder in disc.folders:
        # The depth: how many of the folders open before it hold it.
        while open_paths and not (folder.path.startswith(open_paths[-1].rstrip("\\/"))
                                  and folder.path[len(open_paths[-1].rstrip("\\/")):][:1]
                                  in ("\\", "/")
                                  and len(folder.path) > len(open_paths[-1].rstrip("\\/")) + 1):
            open_paths.pop()
        entries = [(SHOWN_NAMES.get(e.name, e.name),
                    {"folder": -2, "link": -3}.get(e.kind, -1 if e.size is None else e.size),
                    minutes(e.modified), e.target if e.kind == "link" else "")
                   for e in folder.entries]
        folders.append((len(open_paths), folder.path, entries))
        open_paths.append(folder.path)
    return [shown(disc.name), shown(disc.label), disc.serial, shown(disc.listing), 0], folders


def check_page(check, html5lib, page, discs, what, only_with_entries=False):
    data = page.read_bytes()
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"),
                                 namespaceHTMLElements=False)
    root = parser.parse(data, transport_encoding="utf-8")
    check.equal(f"{what}: parse errors", [str(e) for e in parser.errors], [])
    check.true(f"{what}: doctype and charset", data.startswith(b"<!DOCTYPE html>\n")
               and b'<meta charset="utf-8">' in data[:200])
    for element in root.iter():
        allowed = ELEMENTS.get(element.tag)
        if allowed is None:
            check.true(f"{what}: element <{element.tag}> written", False)
        elif not set(element.attrib) <= allowed:
            check.true(f"{what}: attributes {sorted(set(element.attrib) - allowed)} on "
                       f"<{element.tag}>", False)
    scripts = root.findall(".//script")
    running = [s for s in scripts if "type" not in s.attrib]
    blocks = [s for s in scripts if s.get("type") == "application/json"]
    check.equal(f"{what}: scripts", (len(running), len(blocks)), (1, len(discs)))

    # The policy allows the page's own script and style by their hashes, and nothing else.
    def sha256(text):
        return base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()
    policy = root.find(".//meta[@http-equiv='Content-Security-Policy']").get("content")
    check.equal(f"{what}: policy", policy,
                f"default-src 'none'; script-src 'sha256-{sha256(running[0].text)}'; "
                f"style-src 'sha256-{sha256(root.find('.//style').text)}'; base-uri 'none'; "
                "form-action 'none'")

    rows = root.findall(".//section[@class='index']//tbody/tr")
    check.equal(f"{what}: discs in the index", len(rows), len(discs))
    for block, row, disc in zip(blocks, rows, discs):
        # The block's text is JSON whatever the names hold: < and & never in it.
        check.true(f"{what}: no markup in the data of {disc.name!r}",
                   "<" not in block.text and "&" not in block.text)
        names, folders = folders_of(json.loads(block.text))
        expected_names, expected = expected_folders(disc, lambda t: SHOWN_NAMES.get(t, t))
        if only_with_entries:  # `discs` name only the folders with entries
            folders = [f for f in folders if f[2]]
            check.equal(f"{what}: folders of {disc.name}", [f[1:] for f in folders],
                        [f[1:] for f in expected])
        else:
            check.equal(f"{what}: names of {disc.name!r}", names, expected_names)
            check.equal(f"{what}: folders of {disc.name!r}", folders, expected)
        folders = disc.folders
        files = [e for f in folders for e in f.entries if e.kind == "file"]
        cells = [text_of(cell) for cell in row]
        check.equal(f"{what}: index row of {disc.name!r}", cells[3:6],
                    [str(sum(1 for f in folders if f.path)) if not only_with_entries else cells[3],
                     str(len(files)), catalog_pages.shown_size(sum(e.size or 0 for e in files))])


def random_discs(seed):
    """Discs of names from random characters: markup, quotes, controls, and
    characters beyond ASCII."""
    rng = random.Random(seed)
    alphabet = "<>&\"'`=/\\ \t\x01\x1f\x7fabcAZ09.-é€日\U0001f3b5\u2028\u2029"
    def name():
        return "".join(rng.choice(alphabet) for _ in range(1 + rng.randrange(12)))
    discs = []
    for d in range(3):
        folders = [Folder("D:\\" + name().replace("\\", "_"),
                          [Entry(name(), rng.choice(["file", "folder", "link"]),
                                 rng.randrange(1 << 40), "2001-02-03T04:05",
                                 "")
                           for _ in range(rng.randrange(6))]) for _ in range(3)]
        for folder in folders:
            for entry in folder.entries:
                if entry.kind != "file":
                    entry.size = None
                if entry.kind == "link":
                    entry.target = name()
        discs.append(Disc(f"cd{d}.txt", name(), "", "", folders))
    return discs


def shown_text(text):
    """A name as the page shows it: each control as its control picture."""
    return "".join(chr(0x2400 + ord(c)) if ord(c) < 0x20 else "\u2421" if c == "\x7f" else c
                   for c in text)


def main():
    feed = sys.argv[1]
    examples = sys.argv[2:4]
    try:
        import html5lib
    except ImportError:
        print("catalog markup test: html5lib is missing (Debian package python3-html5lib)")
        return 1 if os.environ.get("CI") == "true" else catalog_pages.SKIPPED
    check = catalog_pages.Check()
    with tempfile.TemporaryDirectory() as work_name:
        work = pathlib.Path(work_name)
        check_page(check, html5lib, catalog_pages.write_page(feed, DISCS, work / "catalog.html"),
                   DISCS, "the test discs")
        for seed in range(20):
            discs = random_discs(seed)
            page = catalog_pages.write_page(feed, discs, work / f"random{seed}.html")
            for disc in discs:
                SHOWN_NAMES[disc.name] = shown_text(disc.name)
                for folder in disc.folders:
                    folder.path = shown_text(folder.path)
                    for entry in folder.entries:
                        SHOWN_NAMES[entry.name] = shown_text(entry.name)
                        entry.target = shown_text(entry.target)
            check_page(check, html5lib, page, discs, f"random names {seed}")
        if examples:
            page, discs = catalog_pages.example_pages(*examples, work)
            check_page(check, html5lib, page, discs, "examples", only_with_entries=True)
    print("catalog markup test: " + (f"{check.failures} failed" if check.failures
                                     else "all passed"))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
