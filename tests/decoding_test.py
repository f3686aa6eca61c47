#!/usr/bin/env python3
"""Checks the names that cdlistpage --codepage writes against Python's own
codecs: every high byte of every single-byte code page, every one- and
two-byte UTF-8 input plus three- and four-byte inputs around each edge, and
every pair of bytes that begins with a high byte in each double-byte code page,
each as an entry name in a listing, decoded as bytes.decode(code_page,
'replace') would, and written as ASCII with character references.

usage: decoding_test.py CDLISTPAGE
"""

import itertools
import subprocess
import sys
import tempfile
import pathlib

HEADER = b"<html>\r\n<body>\r\n<font size = 5>\r\n\r\n%s\r\n\r\n</font>\r\n\r\n<br>"
ENTRY_PREFIX = b"\r\n<br>"
FOOTER = b"\r\n\r\n</body>\r\n</html>"
ESCAPES = {"&": "&amp;", "<": "&lt;", ">": "&gt;"}

# Bytes that end a name or the listing, so never part of one.
NOT_IN_NAMES = {0x00, 0x0A, 0x0D, 0x1A}
BLANKS = {0x09, 0x0B, 0x0C, 0x20}

SINGLE_BYTE_CODE_PAGES = [437, 720, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864,
                          865, 866, 869, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
DOUBLE_BYTE_CODE_PAGES = [932, 936, 949, 950]
CHUNK_SIZE = 128 * 1024


def page_text(characters):
    """ASCII as it is but for &, < and >; every other character a reference.
    U+0080..U+009F become U+FFFD: a browser reads their references as
    windows-1252 characters."""
    text = []
    for character in characters:
        code = ord(character)
        if code < 0x80:
            text.append(ESCAPES.get(character, character))
        else:
            text.append("&#%d;" % (0xFFFD if 0x80 <= code <= 0x9F else code))
    return "".join(text).encode("ascii")


def single_byte_text(name, number):
    """Bytes below 0x80 are ASCII whatever the code page; the rest decoded."""
    characters = []
    for byte in name:
        if byte < 0x80:
            characters.append(chr(byte))
        else:
            characters.append(bytes([byte]).decode(f"cp{number}", "replace"))
    return page_text(characters)


def utf8_names():
    edges = [0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
             0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF]
    names = [bytes([a]) for a in range(256)]
    names += [bytes([a, b]) for a in range(256) for b in range(256)]
    names += [bytes([lead, *rest]) for lead in range(0xC0, 0x100)
              for rest in itertools.product(edges, repeat=2)]
    names += [bytes([lead, *rest]) for lead in range(0xF0, 0xF8)
              for rest in itertools.product(edges, repeat=3)]
    # A name of blanks alone is no long name: the line ends at its time and
    # is named by its short name.
    return [name for name in names
            if not NOT_IN_NAMES & set(name) and not set(name) <= BLANKS]


def double_byte_names():
    """For each high byte, a name of it before each byte that a name may
    hold, pair after pair, each pair followed by a blank, which is never a
    second byte, so that a pair that means nothing cannot reach the next;
    then each high byte at the end of a name, and the same pairs without
    blanks between them."""
    seconds = [s for s in range(256) if s not in NOT_IN_NAMES]
    names = [b" ".join(bytes([lead, second]) for second in seconds) for lead in range(0x80, 0x100)]
    names += [b"x" + bytes([lead]) for lead in range(0x80, 0x100)]
    names += [b"".join(bytes([lead, second]) for second in seconds) for lead in range(0x80, 0x100)]
    return names


def with_pairs_across_chunks(names, number):
    """`names`, then names that put a pair on either side of the end of the
    next chunk of the listing, and one that ends the chunk after it with a
    pair."""
    pair = next((bytes([lead, 0x5C]) for lead in range(0x81, 0x100)
                 if len(bytes([lead, 0x5C]).decode(f"cp{number}", "replace")) == 1), b"\xB0\xA1")
    before_name = len(listing_of([b""])) - 2  # the bytes of an entry line ahead of its name
    names = list(names)
    chunk_end = (len(listing_of(names)) // CHUNK_SIZE + 1) * CHUNK_SIZE
    for lead_at in (chunk_end - 1, chunk_end + CHUNK_SIZE - 2):
        filler = lead_at - len(listing_of(names)) - len(listing_of([b""])) - before_name - 1
        if filler < 1:
            raise SystemExit("the double-byte names run past the place of a pair")
        names += [b"f" * filler, b"a" + pair + b"z"]
    return names


def listing_of(names):
    return b"".join(b"X MP3 1 03-14-99 10:30p " + name + b"\r\n" for name in names)


def page_of(texts, heading=b"MP3s on this CD"):
    return HEADER % heading + b"".join(ENTRY_PREFIX + text for text in texts) + FOOTER


class Check:
    def __init__(self, program, work):
        self.program, self.work, self.failures = program, work, 0

    def page(self, what, options, names, expected):
        listing, page = self.work / "listing.txt", self.work / "page.htm"
        listing.write_bytes(listing_of(names))
        run = subprocess.run([self.program, *options, str(listing), str(page)],
                             capture_output=True, timeout=120)
        written = page.read_bytes() if run.returncode == 0 else b""
        if run.returncode != 0 or written != expected:
            self.failures += 1
            print(f"FAIL {what}: exit {run.returncode} {run.stderr!r}")
            for got, want in zip(written.split(ENTRY_PREFIX), expected.split(ENTRY_PREFIX)):
                if got != want:
                    print(f"  first difference: {got!r}, expected {want!r}")
                    break


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as work_name:
        check = Check(program, pathlib.Path(work_name))
        high_bytes = bytes(range(0x80, 0x100))
        names = [b"Caf\x82 & <ASCII \x7f\x01> ", high_bytes, high_bytes[::-1]]
        for number in SINGLE_BYTE_CODE_PAGES:
            check.page(f"code page {number}", ["--codepage", f"cp{number}"], names,
                       page_of([single_byte_text(name, number) for name in names]))
        names = utf8_names()
        check.page("UTF-8", ["--codepage", "utf-8"], names,
                   page_of([page_text(name.decode("utf-8", "replace")) for name in names]))
        for number in DOUBLE_BYTE_CODE_PAGES:
            names = with_pairs_across_chunks(double_byte_names(), number)
            check.page(f"code page {number}", ["--codepage", f"{number}"], names,
                       page_of([page_text(name.decode(f"cp{number}", "replace"))
                                for name in names]))
        title = "Caf\u00e9 & <Bar> \u2014 \U0001F3B5"
        check.page("title", ["--codepage", "raw", "--title", title], [b"a\x82"],
                   page_of([b"a\x82"], page_text(title)))
    print("decoding test: " + (f"{check.failures} failed" if check.failures else "all passed"))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
