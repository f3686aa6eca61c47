#!/usr/bin/env python3
"""Checks the manual page and the bash completion against what the program
itself says in --help: the same options, each code page named, the
completion offering them and the formats of the manual page, each of which
the program writes, and the page rendered by groff without a warning.
Option names are read out of --help's option lines and out of the tags of the
manual page's OPTIONS section, so an option added to one and not the other
fails here.

usage: manual_test.py CDLISTPAGE MANUAL_PAGE COMPLETION
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*|--)(?![\w-])")

PROGRAM, MANUAL_PAGE, COMPLETION = sys.argv[1:4]


def help_text():
    return subprocess.run([PROGRAM, "--help"], check=True, capture_output=True,
                          text=True).stdout


def help_section(heading):
    """The indented lines after the line `heading`, up to a blank line."""
    lines = help_text().splitlines()
    start = lines.index(heading) + 1
    end = lines.index("", start) if "" in lines[start:] else len(lines)
    return lines[start:end]


def help_options():
    """The option names of --help's option lines: '  -h, --help   show...'."""
    options = set()
    for line in help_section("Options:"):
        if re.match(r"  -", line):
            options.update(OPTION.findall(re.split(r"\s{2,}", line.strip())[0]))
    return options


def help_code_pages():
    text = " ".join(help_section(next(line for line in help_text().splitlines()
                                      if line.startswith("Code pages"))))
    return {name.split()[0] for name in text.split(",")}


def manual_sections():
    """The manual page's sections by name, each as its roff lines."""
    sections, name = {}, None
    with open(MANUAL_PAGE, encoding="utf-8") as page:
        for line in page.read().splitlines():
            if line.startswith(".SH "):
                name = line[4:].strip('"')
                sections[name] = []
            elif name:
                sections[name].append(line)
    return sections


def plain(roff):
    """A roff line's text: its font changes and quotes gone, \\- a hyphen."""
    text = re.sub(r"\\f[BIRP]|\\&|\\c", "", roff.replace("\\-", "-"))
    return re.sub(r"^\.[A-Z]+\s*", "", text).replace('"', " ")


def manual_tags(section):
    """The tags (the line after .TP) of a section of the manual page."""
    lines = manual_sections()[section]
    return [plain(lines[i + 1]) for i, line in enumerate(lines) if line.startswith(".TP")]


def manual_options():
    return {option for tag in manual_tags("OPTIONS") for option in OPTION.findall(tag)}


def manual_formats():
    return {tag.strip() for tag in manual_tags("FORMATS")}


def completions(*words):
    """What the completion offers for the command line `words`, the last being
    the word completed."""
    script = ('source "$1"; shift; COMP_WORDS=(cdlistpage "$@"); COMP_CWORD=$#; '
              '_cdlistpage; printf "%s\\n" "${COMPREPLY[@]}"')
    result = subprocess.run(["bash", "-c", script, "bash", COMPLETION, *words], check=True,
                            capture_output=True, text=True)
    return {word for word in result.stdout.splitlines() if word}


class ManualPage(unittest.TestCase):
    def test_options_as_in_help(self):
        options = help_options()
        self.assertIn("--help", options)
        self.assertEqual(manual_options(), options)

    def test_every_code_page_named(self):
        text = " ".join(plain(line) for line in manual_sections()["CODE PAGES"])
        words = set(re.findall(r"[\w-]+", text))
        self.assertGreater(len(help_code_pages()), 2)
        self.assertEqual(help_code_pages() - words, set())

    def test_every_format_written(self):
        formats = manual_formats()
        self.assertIn("classic", formats)
        with tempfile.TemporaryDirectory() as folder:
            for name in formats:
                listing = os.path.join(folder, "list.txt")
                with open(listing, "wb") as out:
                    out.write(b"SONG MP3 1 03-14-99 10:30p Song.mp3\r\n")
                page = os.path.join(folder, "page")
                result = subprocess.run([PROGRAM, "--format", name, "-o", page, listing],
                                        capture_output=True, text=True)
                self.assertEqual((result.returncode, result.stderr), (0, ""), name)
                with open(page, "rb") as written:
                    self.assertIn(b"Song.mp3", written.read(), name)

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_renders_without_warnings(self):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", MANUAL_PAGE],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr), (0, ""))


@unittest.skipUnless(shutil.which("bash"), "bash is not installed")
class Completion(unittest.TestCase):
    def test_options_as_in_help(self):
        self.assertEqual(completions("-"), help_options())
        self.assertEqual(completions("list.txt", "--c"), {"--codepage"})

    def test_formats_and_date_orders(self):
        self.assertEqual(completions("--format", ""), manual_formats())
        self.assertEqual(completions("--format=j"), {"--format=jsonl"})
        self.assertEqual(completions("--date-order", ""), {"dmy", "mdy"})

    def test_code_pages_as_in_help(self):
        code_pages = help_code_pages()
        self.assertEqual(completions("--codepage", ""), code_pages)
        self.assertEqual(completions("--codepage", "=", ""), code_pages)
        self.assertEqual(completions("--codepage", "125"),
                         {page for page in code_pages if page.startswith("125")})
        self.assertEqual(completions("--codepage=86"),
                         {"--codepage=" + page for page in code_pages if page.startswith("86")})

    def test_no_options_after_the_end_of_options(self):
        self.assertEqual(completions("--", "--no-such-file"), set())
        self.assertEqual(completions("--title", "-"), set())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
