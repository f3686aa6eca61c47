#!/usr/bin/env python3
"""Writes code_page_tables.cc: the characters of bytes 0x80 to 0xFF in each
single-byte code page that cdlistpage reads names in, and those of the single
bytes and the pairs of the double-byte code pages, all taken from Python's
codecs. A byte that a code page leaves undefined maps to U+FFFD, and so does
one that Python maps to a C1 control (U+0080..U+009F, as in code page 720): a
page cannot show those, since browsers read their references as windows-1252.

A double-byte code page has, for each lead byte, the range of second bytes
from the lowest to the highest that makes a character with it, and the
characters of that range, U+FFFD for a pair that means nothing. Python reads
a lead byte whose pair means nothing as one U+FFFD and its second byte afresh,
and so does cdlistpage; this script checks that Python still does.

Regenerate, from the repository's root:

    python3 src/text/code_page_tables.py > src/text/code_page_tables.cc
"""

import codecs

# The OEM code pages of the DOS console, then the Windows ANSI code pages.
OEM_CODE_PAGES = [437, 720, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865, 866,
                  869]
ANSI_CODE_PAGES = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]

# The double-byte code pages: Japanese, Simplified Chinese, Korean, Traditional Chinese.
DOUBLE_BYTE_CODE_PAGES = [932, 936, 949, 950]

REPLACEMENT_CHARACTER = 0xFFFD
VALUES_PER_LINE = 8
PAIRS_PER_LINE = 12
LEADS_PER_LINE = 4
# No second byte is below this: blanks, line ends, NUL, ':', '&', '<' and '>'
# always stand for themselves, which the listing scanner relies on.
LOWEST_SECOND_BYTE = 0x40


def character_of(decoder, number, sequence):
    """The code point that the bytes `sequence` stand for in code page
    `number`, U+FFFD for none or a C1 control."""
    try:
        text, _ = decoder(sequence, "strict")
    except UnicodeDecodeError:
        return REPLACEMENT_CHARACTER
    if len(text) != 1 or ord(text) > 0xFFFF or ord(text) == REPLACEMENT_CHARACTER:
        raise SystemExit(f"cp{number}: {sequence!r} is not one BMP character")
    is_c1_control = 0x80 <= ord(text) <= 0x9F
    return REPLACEMENT_CHARACTER if is_c1_control else ord(text)


def high_byte_characters(number):
    """The code points of bytes 0x80 to 0xFF in code page `number`."""
    decoder = codecs.getdecoder(f"cp{number}")
    return [character_of(decoder, number, bytes([byte])) for byte in range(0x80, 0x100)]


def is_character(number, sequence):
    """True when `sequence` is a character in code page `number`."""
    try:
        sequence.decode(f"cp{number}", "strict")
    except UnicodeDecodeError:
        return False
    return True


def check_lead_byte_alone(number, lead, second_bytes):
    """Checks that Python reads `lead` before a second byte that makes no
    pair with it as one U+FFFD, and the second byte afresh."""
    for second in second_bytes:
        sequence = bytes([lead, second])
        expected = "\ufffd" + bytes([second]).decode(f"cp{number}", "replace")
        if sequence.decode(f"cp{number}", "replace") != expected:
            raise SystemExit(f"cp{number}: {sequence!r} is not read as the lead byte alone")


def double_byte_table(number):
    """The single bytes' code points and, for each byte 0x80 to 0xFF, its
    lowest second byte and the code points of its pairs (none for a byte
    that is no lead byte)."""
    decoder = codecs.getdecoder(f"cp{number}")
    singles, leads = [], []
    for lead in range(0x80, 0x100):
        singles.append(character_of(decoder, number, bytes([lead])))
        if is_character(number, bytes([lead])):
            leads.append((0, []))
            continue
        pairs = [character_of(decoder, number, bytes([lead, second])) for second in range(0x100)]
        valid = [second for second in range(0x100) if is_character(number, bytes([lead, second]))]
        check_lead_byte_alone(number, lead, sorted(set(range(0x100)) - set(valid)))
        if not valid:
            leads.append((0, []))
            continue
        if valid[0] < LOWEST_SECOND_BYTE:
            raise SystemExit(f"cp{number}: {lead:#x} {valid[0]:#x} has a second byte below 0x40")
        leads.append((valid[0], pairs[valid[0] : valid[-1] + 1]))
    return singles, leads


def table_lines(number):
    characters = high_byte_characters(number)
    yield f"    {{{number},"
    yield "     {"
    for start in range(0, len(characters), VALUES_PER_LINE):
        values = ", ".join(f"0x{c:04X}" for c in characters[start : start + VALUES_PER_LINE])
        yield f"         {values},"
    yield "     }},"


def pair_lines(number, leads):
    """The characters of the pairs of code page `number`, lead byte by lead byte."""
    pairs = [c for _, characters in leads for c in characters]
    yield f"const std::uint16_t PAIRS_{number}[] = {{"
    for start in range(0, len(pairs), PAIRS_PER_LINE):
        yield "    " + ", ".join(f"0x{c:04X}" for c in pairs[start : start + PAIRS_PER_LINE]) + ","
    yield "};"


def double_byte_lines(number, singles, leads):
    yield f"    {{{number},"
    yield "     {"
    for start in range(0, len(singles), VALUES_PER_LINE):
        values = ", ".join(f"0x{c:04X}" for c in singles[start : start + VALUES_PER_LINE])
        yield f"         {values},"
    yield "     },"
    yield "     {"
    offset, entries = 0, []
    for first, characters in leads:
        entries.append(f"{{{offset if characters else 0}, 0x{first:02X}, {len(characters)}}}")
        offset += len(characters)
    for start in range(0, len(entries), LEADS_PER_LINE):
        yield "         " + ", ".join(entries[start : start + LEADS_PER_LINE]) + ","
    yield "     },"
    yield f"     PAIRS_{number}}},"


def main():
    print("// Generated by src/text/code_page_tables.py from Python's codecs; do not edit.")
    print("// Regenerate: python3 src/text/code_page_tables.py > src/text/code_page_tables.cc")
    print('#include "text/code_page.h"')
    print()
    print("// clang-format off")
    print("const SingleByteCodePage SINGLE_BYTE_CODE_PAGES[] = {")
    for number in OEM_CODE_PAGES + ANSI_CODE_PAGES:
        for line in table_lines(number):
            print(line)
    print("};")
    print("// clang-format on")
    print()
    print("const std::size_t SINGLE_BYTE_CODE_PAGE_COUNT = std::size(SINGLE_BYTE_CODE_PAGES);")
    print()
    tables = {number: double_byte_table(number) for number in DOUBLE_BYTE_CODE_PAGES}
    print("namespace {")
    print()
    print("// clang-format off")
    for number, (_, leads) in tables.items():
        for line in pair_lines(number, leads):
            print(line)
        print()
    print("// clang-format on")
    print()
    print("}  // namespace")
    print()
    print("// clang-format off")
    print("const DoubleByteCodePage DOUBLE_BYTE_CODE_PAGES[] = {")
    for number, (singles, leads) in tables.items():
        for line in double_byte_lines(number, singles, leads):
            print(line)
    print("};")
    print("// clang-format on")
    print()
    print("const std::size_t DOUBLE_BYTE_CODE_PAGE_COUNT = std::size(DOUBLE_BYTE_CODE_PAGES);")


if __name__ == "__main__":
    main()
