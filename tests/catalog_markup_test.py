#!/usr/bin/env python3
"""Parses catalog pages with an HTML5 parser (html5lib, as a browser parses)
and checks them: no parse error; only the elements and attributes that the
page writes; every folder's path and every entry's name, size and date there
as text, in order; the page's Content-Security-Policy naming the hashes of its
own script and style; and the page's text in UTF-8.

usage: catalog_markup_test.py CATALOG_FEED [CDLISTPAGE EXAMPLES_DIR]

With CDLISTPAGE and EXAMPLES_DIR, the page of all the example listings is
checked too, against their JSON Lines.

Needs html5lib (Debian package python3-html5lib, for /usr/bin/python3);
without it the test is skipped (exit status 77), except under CI=true.
"""

import base64
import hashlib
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
    "title": set(), "style": set(), "script": set(), "body": set(), "header": set(),
    "h1": set(), "div": {"class", "role"}, "label": {"for"},
    "input": {"type", "id", "autocomplete", "spellcheck"},
    "output": {"id", "for", "aria-live"}, "main": set(),
    "section": {"class", "aria-labelledby"}, "h2": {"id"}, "p": {"class", "id"},
    "button": {"type", "data-all"}, "details": {"open"}, "summary": set(),
    "span": {"class", "title"}, "table": set(), "thead": set(), "tbody": set(),
    "tr": {"class"}, "th": {"scope"}, "td": {"title"}, "footer": {"class"},
}


def text_of(element):
    return (element.text or "") + "".join(text_of(child) + (child.tail or "")
                                          for child in element)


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
    check.equal(f"{what}: scripts", len(root.findall(".//script")), 1)

    # The policy allows the page's own script and style by their hashes, and nothing else.
    def sha256(text):
        return base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()
    policy = root.find(".//meta[@http-equiv='Content-Security-Policy']").get("content")
    check.equal(f"{what}: policy", policy,
                f"default-src 'none'; script-src 'sha256-{sha256(root.find('.//script').text)}'; "
                f"style-src 'sha256-{sha256(root.find('.//style').text)}'; base-uri 'none'; "
                "form-action 'none'")

    sections = root.findall(".//section")
    check.equal(f"{what}: discs", len(sections), len(discs))
    for section, disc in zip(sections, discs):
        check.equal(f"{what}: disc name", text_of(section.find("h2")),
                    SHOWN_NAMES.get(disc.name, disc.name))
        folders = section.findall(".//div[@class='folder']")
        if only_with_entries:  # `discs` name only the folders with entries
            folders = [f for f in folders if f.find("details/table") is not None]
        check.equal(f"{what}: folders", [text_of(f.find("details/summary/span")) for f in folders],
                    [f.path for f in disc.folders])
        for element, folder in zip(folders, disc.folders):
            files = [e for e in folder.entries if e.kind == "file"]
            check.equal(f"{what}: totals of {folder.path}",
                        text_of(element.find("p[@class='totals']")).split(";")[0],
                        f"{len(files)} file{'' if len(files) == 1 else 's'}, "
                        + catalog_pages.shown_size(sum(e.size or 0 for e in files)))
            rows = element.findall("details/table/tbody/tr")
            # Each row ends with a line end, in its last cell.
            cells = [[text_of(td).removesuffix("\n") for td in row.findall("td")] for row in rows]
            check.equal(f"{what}: rows of {folder.path}", cells,
                        [shown_cells(e) for e in folder.entries])
            check.equal(f"{what}: names of {folder.path}",
                        [row.find("td").text or "" for row in rows],
                        [SHOWN_NAMES.get(e.name, e.name) for e in folder.entries])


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
