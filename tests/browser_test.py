#!/usr/bin/env python3
"""Opens pages that cdlistpage wrote in headless Chromium and checks the text
that a reader sees there: the heading, every entry in order, accented names
read through their code page (Japanese and Chinese ones among them), and
names holding markup shown as text.

usage: browser_test.py CDLISTPAGE EXAMPLE_LISTING

Chromium is looked for as $CHROMIUM, then as chromium or chromium-browser on
PATH. Without it the test is skipped (exit status 77), except under CI=true,
where it fails.
"""

import html.parser
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
DEFAULT_HEADING = "MP3s on this CD"

# The elements of a page; any other element means a name became markup.
PAGE_ELEMENTS = {"html", "head", "body", "font", "br"}

EXAMPLE_ENTRIES = [
    "Artists",
    "Playlist - Summer 99.m3u",
    "readme.txt",
    ".",
    "..",
    "The Blue Notes",
    ".",
    "..",
    "01 - Midnight & Rain.mp3",
    "02 - Sunrise <Live>.mp3",
    "03 - The Long Way Home (Extended Version).mp3",
]

# The entries of the double-byte listings in examples/, whose names hold
# second bytes that are \\, [ or ] (ソ, 表 and 予 in 932; 功, 許, 蓋 and 包 in 950).
JAPANESE_ENTRIES = ["ソフト", "表紙", "最新", "ソナタ第1番.mp3", ".", "..", "表現 & <ライブ>.mp3",
                    "ゾーン [2020].mp3", ".", "..", "予定表", "表.jpg"]
CHINESE_ENTRIES = ["古典", "最新", "功夫.mp3", ".", "..", "許功蓋 & <現場>.mp3",
                   "包青天 [電視].mp3"]

SCRIPT_NAME = "<script>document.body.setAttribute('data-ran', 'script')</script>.mp3"
IMG_NAME = "<img src=x onerror=\"document.body.setAttribute('data-ran', 'img')\">.mp3"


def listing_of(names):
    """The bytes of a saved dir listing with one file line per name."""
    lines = [b" Volume in drive D is MP3_CD", b"", b" Directory of D:\\", b""]
    for number, name in enumerate(names):
        lines.append(b"TRACK~%-2d MP3     4,523,008  03-14-99 10:%02dp " % (number, number) + name)
    lines += [b"     Total files listed:", b"        %d file(s)" % len(names)]
    return b"\r\n".join(lines) + b"\r\n"


class PageText(html.parser.HTMLParser):
    """What a reader sees of a page as the browser parsed it: the heading in
    the <font> element, and the lines that <br> elements break the body into,
    with white space collapsed as the browser shows it."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.heading = ""
        self.lines = [""]
        self.unexpected = []
        self.in_font = False

    def handle_starttag(self, tag, attrs):
        if tag not in PAGE_ELEMENTS or attrs and tag != "font":
            self.unexpected.append(self.get_starttag_text())
        self.in_font = self.in_font or tag == "font"
        if tag == "br":
            self.lines.append("")

    def handle_endtag(self, tag):
        if tag == "font":
            self.in_font = False

    def handle_data(self, data):
        if self.in_font:
            self.heading += data
        else:
            self.lines[-1] += data

    def result(self):
        shown = lambda text: re.sub(r"[ \t\n\f\r]+", " ", text).strip()
        return shown(self.heading), [shown(line) for line in self.lines]


def find_chromium():
    for candidate in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    return None


def dump_dom(chromium, page, work):
    profile = tempfile.mkdtemp(dir=work)
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    command += ["--dump-dom", page.as_uri()]
    result = subprocess.run(command, capture_output=True, timeout=120)
    if result.returncode != 0 or not result.stdout:
        raise SystemExit(f"chromium failed on {page}: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode("utf-8")


class Check:
    def __init__(self, program, chromium, work):
        self.program, self.chromium, self.work = program, chromium, work
        self.failures = 0

    def page(self, what, listing, options, heading, entries):
        """Converts `listing` (a path) with `options` and checks what the browser shows."""
        page = self.work / (re.sub(r"\W+", "-", what) + ".htm")
        run = subprocess.run([self.program, *options, "--", str(listing), str(page)],
                             capture_output=True, timeout=60)
        if run.returncode != 0:
            return self.fail(what, f"cdlistpage exited {run.returncode}: {run.stderr!r}")
        if any(byte > 0x7F for byte in page.read_bytes()) and "--codepage" in options:
            self.fail(what, "the page is not pure ASCII")
        text = PageText()
        text.feed(dump_dom(self.chromium, page, self.work))
        shown_heading, lines = text.result()
        if text.unexpected:
            self.fail(what, f"names became markup: {text.unexpected}")
        if shown_heading != heading:
            self.fail(what, f"heading {shown_heading!r}, expected {heading!r}")
        # The header's lone <br> leaves one empty line ahead of the entries.
        if lines[:2] != ["", ""] or lines[2:] != entries:
            self.fail(what, f"lines {lines!r}, expected {['', ''] + entries!r}")

    def fail(self, what, message):
        print(f"FAIL {what}: {message}")
        self.failures += 1


def main():
    program, example = sys.argv[1], pathlib.Path(sys.argv[2])
    chromium = find_chromium()
    if not chromium:
        print("browser test: no chromium found (install chromium or set CHROMIUM to its path)")
        return 1 if os.environ.get("CI") == "true" else SKIPPED
    print(f"browser test: {chromium}")
    with tempfile.TemporaryDirectory() as work_name:
        work = pathlib.Path(work_name)
        check = Check(program, chromium, work)

        check.page("example listing", example, [], DEFAULT_HEADING, EXAMPLE_ENTRIES)
        check.page("Japanese listing in code page 932", example.parent / "windows10-japanese.txt",
                   ["--codepage", "932"], DEFAULT_HEADING, JAPANESE_ENTRIES)
        check.page("Traditional Chinese listing in code page 950",
                   example.parent / "windows10-chinese-traditional.txt", ["--codepage", "950"],
                   DEFAULT_HEADING, CHINESE_ENTRIES)

        oem_names = ["Café del Mar.mp3", "Motörhead - Ace of Spades.mp3", "Niño & <Niña>.mp3",
                     SCRIPT_NAME, IMG_NAME]
        oem_listing = work / "cp437.txt"
        oem_listing.write_bytes(listing_of([name.encode("cp437") for name in oem_names]))
        assert b"Caf\x82 del Mar.mp3" in oem_listing.read_bytes()
        title = "Ça va & <Co> — 1999"
        check.page("code page 437 with a title", oem_listing,
                   ["--codepage", "437", "--title", title], title, oem_names)

        cyrillic_names = ["Кино - Группа крови.mp3", "Ария.mp3"]
        cyrillic_listing = work / "cp866.txt"
        cyrillic_listing.write_bytes(listing_of([name.encode("cp866") for name in cyrillic_names]))
        check.page("code page 866", cyrillic_listing, ["--codepage", "cp866"], DEFAULT_HEADING,
                   cyrillic_names)

        utf8_names = [b"Caf\xc3\xa9 del Mar.mp3", b"\xe6\x97\xa5\xe6\x9c\xac.mp3",
                      b"\xf0\x9f\x8e\xb5 Mix.mp3", b"Bad \xff\xc3 bytes \xed\xa0\x80.mp3"]
        utf8_listing = work / "utf8.txt"
        utf8_listing.write_bytes(listing_of(utf8_names))
        check.page("UTF-8 with invalid bytes", utf8_listing, ["--codepage", "utf-8"],
                   DEFAULT_HEADING, [name.decode("utf-8", "replace") for name in utf8_names])

    print("browser test: " + (f"{check.failures} failed" if check.failures else "all passed"))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
