#!/usr/bin/env python3
"""Reads back the CSV and JSON Lines that record_formats_sample writes, with
Python's csv module and json.loads, and compares them with the records of its
table: every name that a spreadsheet or a script could read wrong. Then does
the same with what cdlistpage itself writes for a listing of such names.

usage: record_formats_test.py RECORD_FORMATS_SAMPLE CDLISTPAGE
"""

import csv
import io
import json
import pathlib
import subprocess
import sys
import tempfile

COLUMNS = ["listing", "disc", "serial", "folder", "name", "type", "size", "modified",
           "short_name", "target"]

DISC_1 = ["cds/cd07.txt", "SUMMER_99", "1A2B-3C4D"]
DISC_2 = ["-", "standard input", None]
COUNTRY = 'D:\\Country, "Western"'

# The records of the sample's table, as JSON Lines has them.
RECORDS = [
    DISC_1 + ["", "readme.txt", "file", 512, "1999-07-04T20:15", "README.TXT", None],
    DISC_1 + [COUNTRY, 'Say "Hi", Joe.mp3', "file", 4523008, "1999-03-14T22:30", "SAYHI~1.MP3",
              None],
    DISC_1 + [COUNTRY, "two\r\nlines\rand\nmore.mp3", "file", 0, None, None, None],
    DISC_1 + [COUNTRY, "=SUM(A1:A9)", "file", 1, "2004-03-14T00:05", None, None],
    DISC_1 + [COUNTRY, "+1 -2 @3", "folder", None, "2029-12-31T23:59", None, None],
    DISC_1 + [COUNTRY, "-rf", "file", 18446744073709551615, "1930-01-01T00:00", None, None],
    DISC_1 + [COUNTRY, "\tTab", "file", 2, None, None, None],
    DISC_1 + [COUNTRY, "Café del Mar – 音楽 🎵.mp3", "file", 3, None, None, None],
    DISC_1 + [COUNTRY, "ctrl \x01\x1f\x7f\x85 and \u2028\\", "file", 4, None, None, None],
    DISC_1 + [COUNTRY, "Docs", "link", None, "2004-03-14T12:05", None, "C:\\Users\\Docs"],
    DISC_2 + ["\\\\server\\share", "not UTF-8 \ufffd\ufffd", "file", 5, None, None, None],
]


# A listing of such names, in code page 437, and its records.
LISTING = (
    b" Volume in drive D is SUMMER_99\r\n Volume Serial Number is 1A2B-3C4D\r\n\r\n"
    b' Directory of D:\\Country, "Western"\r\n\r\n'
    b'03/14/2004  10:30 PM         4,523,008 Say "Hi", Joe.mp3\r\n'
    b"03/14/2004  12:05 AM                 1 =SUM(A1:A9)\r\n"
    b"03/14/2004  12:05 AM                 3 Caf\x82 del Mar.mp3\r\n"
    b"03/14/2004  12:05 AM                 4 ctrl \x01\x1f\x7f and \\\r\n"
    b"03/14/2004  12:05 PM    <DIR>          +1 -2 @3\r\n"
    b"03/14/2004  12:05 PM    <JUNCTION>     Docs [C:\\Users\\Docs]\r\n")
LISTING_DISC = ["cd07.txt", "SUMMER_99", "1A2B-3C4D", COUNTRY]
LISTING_RECORDS = [
    LISTING_DISC + ['Say "Hi", Joe.mp3', "file", 4523008, "2004-03-14T22:30", None, None],
    LISTING_DISC + ["=SUM(A1:A9)", "file", 1, "2004-03-14T00:05", None, None],
    LISTING_DISC + ["Café del Mar.mp3", "file", 3, "2004-03-14T00:05", None, None],
    LISTING_DISC + ["ctrl \x01\x1f\x7f and \\", "file", 4, "2004-03-14T00:05", None, None],
    LISTING_DISC + ["+1 -2 @3", "folder", None, "2004-03-14T12:05", None, None],
    LISTING_DISC + ["Docs", "link", None, "2004-03-14T12:05", None, "C:\\Users\\Docs"],
]


def csv_text(value):
    """A value as its CSV field reads: empty where absent, and a text that a
    spreadsheet would run as a formula after an apostrophe."""
    if value is None:
        return ""
    text = str(value)
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t", "\r") else text


def check_csv(data, failures, records=RECORDS):
    if not data.startswith(b"\xef\xbb\xbf"):
        failures.append("the CSV does not begin with a byte-order mark")
    text = data[3:].decode("utf-8")
    if not text.endswith("\r\n"):
        failures.append("the CSV's last row has no CR LF")
    rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    expected = [COLUMNS] + [[csv_text(value) for value in record] for record in records]
    if len(rows) != len(expected):
        failures.append(f"the CSV has {len(rows)} rows, not {len(expected)}")
    for row, want in zip(rows, expected):
        if row != want:
            failures.append(f"CSV row {row!r}, expected {want!r}")
    # Between rows (outside quotes), every line ends in CR LF.
    for line in text.replace('""', "").split('"')[::2]:
        if "\n" in line.replace("\r\n", ""):
            failures.append(f"a bare LF between CSV rows in {line!r}")


def check_json_lines(data, failures, records=RECORDS):
    if data.startswith(b"\xef\xbb\xbf"):
        failures.append("the JSON Lines file begins with a byte-order mark")
    lines = data.decode("utf-8").split("\n")
    if lines[-1] != "":
        failures.append("the JSON Lines file's last line has no LF")
    lines = lines[:-1]
    if len(lines) != len(records):
        failures.append(f"the JSON Lines file has {len(lines)} lines, not {len(records)}")
    for line, record in zip(lines, records):
        if "\r" in line or "\u2028" in line or "\u2029" in line:
            failures.append(f"a line break left unescaped in {line!r}")
        try:
            parsed = json.loads(line, object_pairs_hook=list)
        except json.JSONDecodeError as error:
            failures.append(f"{line!r} is no JSON: {error}")
            continue
        want = list(zip(COLUMNS, record))
        if parsed != want:
            failures.append(f"JSON line {parsed!r}, expected {want!r}")


def main():
    sample = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        csv_path = pathlib.Path(scratch, "records.csv")
        json_lines_path = pathlib.Path(scratch, "records.jsonl")
        subprocess.run([sample, str(csv_path), str(json_lines_path)], check=True)
        check_csv(csv_path.read_bytes(), failures)
        check_json_lines(json_lines_path.read_bytes(), failures)
        pathlib.Path(scratch, "cd07.txt").write_bytes(LISTING)
        for out_format, check in (("csv", check_csv), ("jsonl", check_json_lines)):
            written = subprocess.run([sys.argv[2], "--format", out_format, "-o", "-", "cd07.txt"],
                                     cwd=scratch, check=True, capture_output=True)
            check(written.stdout, failures, LISTING_RECORDS)
    for failure in failures:
        print(failure)
    print(f"{len(RECORDS)} records: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
