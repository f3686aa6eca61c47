/*
 * Checks that a reader turns the text of a directory listing into the right entry names, however
 * the text is cut up on its way in. A source fills the reader's chunk, scan_for_entry moves to the
 * next entry or reports why it stopped, and read_name_piece then hands out that entry's name. The
 * helpers drive this loop over a shared table of listings, either on the raw bytes or through a
 * decoder placed between source and reader. Further tests look at single parts of the work: unread
 * table lines, read errors, volume and summary lines in several languages, the choice of encoding,
 * and the token rules.
 */
#include "listing/listing_scanner.h"

#include "listing/dialects.h"
#include "listing/line_layout.h"
#include "listing/listing_languages.h"

#include <gtest/gtest.h>

#include "listing/listing_encoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "memory_source.h"

namespace {

using namespace std::string_literals;

/// The whole entry name, from its pieces.
std::string read_entry_name(ListingReader& reader) {
  // The pieces are views, handed out straight from the reader's chunk, so each is copied into the
  // result before the next is asked for. An empty optional ends the name; a name without bytes
  // gives an empty string.
  std::string name;
  while (std::optional<std::string_view> piece = reader.read_name_piece()) name += *piece;
  return name;
}

/// The entry names that `reader` finds, in order.
std::vector<std::string> entries_found_by(ListingReader& reader) {
  // The loop stops alike at an end marker, at the end of the text and at a read error. The check
  // of failed() below therefore keeps a listing that broke off from passing as a short one.
  std::vector<std::string> names;
  while (reader.scan_for_entry() == ScanResult::entry) names.push_back(read_entry_name(reader));
  EXPECT_FALSE(reader.failed());
  // The reader's own count must agree with the number of times the loop saw an entry, entries with
  // an empty name included.
  EXPECT_EQ(reader.entries_found(), names.size());
  return names;
}

/// The entry names the scanner finds in `listing`, whose names are in
/// `code_page`, in order.
std::vector<std::string> entries_of(const std::string& listing, std::size_t chunk_size,
                                    std::string_view code_page = "raw") {
  // The code page is set before the first scan, as it bears on where a link's target begins in a
  // name. The result of find_code_page is used unchecked, so callers must pass a name it knows.
  ListingReader reader(MemorySource{listing}, chunk_size);
  reader.read_names_in(*find_code_page(code_page));
  return entries_found_by(reader);
}

/// The same for the text of `listing` in any encoding, read `most_per_read`
/// bytes at a time at most (0 for no limit).
std::vector<std::string> entries_of_text(const std::string& listing, std::size_t chunk_size,
                                         std::size_t most_per_read = 0) {
  // The reader's source holds a reference to this object, so it is declared first and outlives the
  // reader. The reader asks for a chunk, and the decoder fills it from as many of its own,
  // possibly shorter, reads as it needs.
  DecodedListing text(MemorySource{listing, most_per_read});
  ListingReader reader(
      [&text](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return text.read(buffer, size, next, prepare);
      },
      chunk_size);
  return entries_found_by(reader);
}

/// `text`, each of whose bytes stands for the character of that number
/// (ASCII and Latin-1), in UTF-16.
std::string utf16(std::string_view text, bool big_endian = false) {
  // Each byte becomes one code unit with a zero high byte: "a" gives 61 00 in little-endian order
  // and 00 61 in big-endian order. The braces build a string of two chars, so the NUL is kept.
  // Characters beyond U+00FF can't be made this way; tests that need them add the bytes by hand.
  std::string units;
  for (char c : text) {
    const char high = '\0', low = c;
    units += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return units;
}

// The cast matters where char is signed: 0xE9 would be negative there and pass as less than 0x80.
// A NUL counts as ASCII, so the listings that hold one stay in the encoding tests.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

using Entries = std::vector<std::string>;

// One listing with the names expected from it, in order. The text is a std::string, not a char
// pointer, because some listings hold NULs; `what` is printed when the case fails.
struct ListingCase {
  const char* what;
  std::string listing;
  Entries entries;
};

// The 339 bytes hold a time token and an end marker, so a scanner that looked for tokens inside a
// name would break the name off or end the listing there. The length also spans several chunks at
// the sizes up to 65 bytes.
const std::string LONG_NAME =
    "A very long name " + std::string(300, 'x') + " 9:05a listed: end.mp3";

// Literals that hold a NUL carry the s suffix, since a plain one would end at the NUL when made
// into a string. A hex escape takes in all hex digits after it, so a literal is split where such a
// letter or digit follows, as in "\x83" "f". Some expectations follow from the reader's limits: of
// BLANK_RUN_LIMIT + 2 blanks after a time, the first separates and the other BLANK_RUN_LIMIT + 1
// are the name. The table is shared by the raw and the decoded tests, so a new ASCII case is run
// in the other encodings too.
const ListingCase LISTING_CASES[] = {
    {"folder headings are no entries, though their paths look like times",
     " Directory of D:\\xp\r\n Directory of \\\\srv\\a 10:30p b\r\n"
     "\t C:\\Users\\10:30p \x82\xCC\x83"
     "f\x83"
     "B\x83\x8C\x83N\x83g\x83\x8A\r\n"
     " Volume in drive \\\\srv\\x 9:05a is y\r\n",
     {}},
    {"an indented line with a time is an entry like any other",
     "   indented 10:30p name here\r\n\t2004-03-14  10:30 PM  <DIR>  Rock\r\n"
     "  README   TXT   512  07-04-99  8:15p\r\n",
     {"name here", "Rock", "README.TXT"}},
    {"a dir line",
     "SONGON~1 MP3     4,523,008  03-14-99 10:30p Song One.mp3\r\n",
     {"Song One.mp3"}},
    {"a dir /s listing",
     "\r\n Volume in drive D is MP3_CD\r\n Directory of D:\\\r\n\r\n"
     "ROCK           <DIR>        03-14-99 10:30p Rock\r\n"
     "README   TXT         1,234  03-14-99  9:05a readme.txt\r\n"
     "         1 file(s)          1,234 bytes\r\n\r\n Directory of D:\\ROCK\r\n\r\n"
     ".              <DIR>        03-14-99 10:30p .\r\n"
     "SONGON~1 MP3     4,523,008  03-14-99 12:01a Song One.mp3\r\n"
     "     Total files listed:\r\n         2 file(s)  4,524,242 bytes\r\n"
     "OTHER    MP3         1,000  03-14-99 10:30p After the end.mp3\r\n",
     {"Rock", "readme.txt", ".", "Song One.mp3"}},
    {"LF line ends read like CR LF", "a 10:30p One\nb 9:05a Two\n", {"One", "Two"}},
    {"CR LF line ends", "a 10:30p One\r\nb 9:05a Two\r\n", {"One", "Two"}},
    {"lone CR line ends", "a 10:30p One\rb 9:05a Two\r", {"One", "Two"}},
    {"CR CR LF ends a name", "a 10:30p One\r\r\nb 9:05a Two", {"One", "Two"}},
    {"a CR as the last byte", "a 10:30p One\r", {"One"}},
    {"no trimming", "a 10:30p   two spaces  \r\n", {"  two spaces  "}},
    {"a tab after the time", "a 10:30p\tName\n", {"Name"}},
    {"VT and FF separate tokens", "a\v\f10:30p N\n", {"N"}},
    {"order and duplicates kept", "1 10:30p B\n2 10:30p A\n3 10:30p B\n", {"B", "A", "B"}},
    {"high bytes pass through", "\xe9t\xe9 10:30p Caf\xe9 \xff\n", {"Caf\xe9 \xff"}},
    {"an empty listing", "", {}},
    {"only white space", " \r\n\t\r\n", {}},
    {"no time token", "Volume in drive D\r\n 3 file(s)\r\n", {}},
    {"time token at the very end", "a 10:30p", {"a"}},
    {"time token and blanks at the end", "a 10:30p \t", {"a"}},
    {"time token ending its CR LF line", "a 10:30p\r\nNext line\r\nb 9:05a B\r\n", {"a", "B"}},
    {"time token ending its LF line", "a 10:30p\nNext line\nb 9:05a B\n", {"a", "B"}},
    {"time token ending its CR line", "a 10:30p\rNext line\rb 9:05a B\r", {"a", "B"}},
    {"time token, then an empty line", "a 10:30p\r\n\r\nb 9:05a B\r\n", {"a", "B"}},
    {"time token shapes",
     "9:05a A\n123:45a B\nxx:yyp C\n10:30P D\n1:0a E\n100:300p F\n",
     {"A", "B", "C"}},
    {"a name is not scanned", "a 10:30p listed: 9:05a x\nb 9:06a B\n", {"listed: 9:05a x", "B"}},
    {"end marker stops the scan", "1 10:30p A\nTotal files listed:\n2 10:31p B\n", {"A"}},
    {"end marker first", "listed: 10:30p A\n", {}},
    {"end marker with more after the colon", "1 10:30p A\nlisted:x 10:31p B\n", {"A"}},
    {"Listed: is no end marker", "Listed: 10:30p A\n", {"A"}},
    {"listed is no end marker", "listed 10:30p A\n", {"A"}},
    {"Ctrl-Z hides the rest", "a 10:30p A\n\x1a b 10:31p B\n", {"A"}},
    {"Ctrl-Z hides an end marker", "a 10:30p A\x1a\nlisted: 10:31p B\n", {"A"}},
    {"Ctrl-Z as the last byte", "a 10:30p A\n\x1a", {"A"}},
    {"Ctrl-Z right after a time token", "a 10:30p\x1a Name\n", {"a"}},
    {"Ctrl-Z inside a token",
     "a 10:3\x1a"
     "0p Name\n",
     {}},
    {"NUL cuts a token for its tests", "a 10:30p\0junk Name\n"s, {"Name"}},
    {"NUL stays in a name", "a 10:30p Na\0me 9:05a x\nb 9:06a B\n"s, {"Na\0me 9:05a x"s, "B"}},
    {"NUL cuts an end marker", "li\0sted: 10:30p A\n"s, {"A"}},
    {"an 8-byte token that begins with a time", "a 110:30px Name\n", {}},
    {"a long token ending in a time", std::string(144, 'x') + "10:30p Name\n", {}},
    {"a long token starting with listed:", "listed:" + std::string(200, 'x') + " 10:30p A\n", {}},
    {"a long name is whole", "a 10:30p " + LONG_NAME + "\r\nb 9:05a B\r\n", {LONG_NAME, "B"}},

    // A 24-hour clock right after a date that does not begin its line.
    {"a German Windows 98 line",
     "SONG01   MP3     4.523.008  14.03.99  22:30 Song One.mp3\r\n",
     {"Song One.mp3"}},
    {"dates of every shape before a clock",
     "A MP3 1 2004-03-14 22:30 iso\nB MP3 1 14/03/2004 0:00 slash\nC MP3 1 3-4-99 9:59 short\n",
     {"iso", "slash", "short"}},
    {"clocks out of range or without a date",
     "A MP3 1 14.03.99 24:00 a\nB MP3 1 14.03.99 23:60 b\nC MP3 1 14.03.99 7:5 c\n"
     "D MP3 1 4.523.008 22:30 d\nE MP3 1 14-03.99 22:30 e\nF MP3 14.03.99 x 22:30 f\n"
     "G MP3 1 14.03.99 22:30A g\n",
     {}},

    // A line that ends at its time is named by its short name.
    {"a DOS-mode listing",
     "README   TXT           512  07-04-99  8:15p\r\n"
     "SONG02   MP3     4,523,008  07-04-99  8:16p\r\n"
     "ROCK           <DIR>        07-04-99  8:12p\r\n"
     ".              <DIR>        07-04-99  8:12p\r\n",
     {"README.TXT", "SONG02.MP3", "ROCK", "."}},
    {"a DOS-mode line with a 24-hour clock and blanks after it",
     "ARCHIVE  001           512  14.03.99  22:30  \t \r\nLICENSE 512 14.03.99 9:00 \t",
     {"ARCHIVE.001", "LICENSE"}},
    {"a time token with nothing before it on its line",
     "x\n8:15p\nB MP3 1 07-04-99 8:16p\n",
     {"", "B.MP3"}},
    {"short name parts of at most 255 bytes",
     std::string(300, 'N') + " " + std::string(300, 'E') + " 1 07-04-99 8:15p\n",
     {std::string(255, 'N') + "." + std::string(255, 'E')}},
    {"blanks, then a name", "a 10:30p \t Name\n", {"\t Name"}},
    {"a run of blanks too long to hold starts a name",
     "a 10:30p" + std::string(ListingReader::BLANK_RUN_LIMIT + 2, ' ') + "\n",
     {std::string(ListingReader::BLANK_RUN_LIMIT + 1, ' ')}},

    // NT and later: date, time, markers, size or kind, name.
    {"a US Windows XP listing",
     " Volume in drive D is MP3_CD\r\n Directory of D:\\\r\n\r\n"
     "03/14/2004  10:30 PM    <DIR>          .\r\n"
     "03/14/2004  10:30 PM    <DIR>          Rock\r\n"
     "03/14/2004  09:05 AM         4,523,008 Song One.mp3\r\n"
     "               1 File(s)      4,523,008 bytes\r\n"
     "               2 Dir(s)               0 bytes free\r\n",
     {".", "Rock", "Song One.mp3"}},
    {"NT lines of other locales",
     "14.03.2004  22:30         4.523.008 German.mp3\r\n"
     "2004-03-14  22:30    <DIR>          ISO\r\n"
     "03/14/99  10:30p             4,523,008 NT 4.mp3\r\n"
     "14/03/2004  10:30 p. m.    <DIR>          Spanish\r\n"
     "14/03/2004  22:30         4\xff"
     "523\xff"
     "008 OEM\r\n"
     "14/03/2004  22:30         4\xa0"
     "523\xa0"
     "008 ANSI\r\n"
     "14/03/2004  22:30         4\xc2\xa0"
     "523 UTF-8\r\n"
     "14/03/2004  22:30         4\xe2\x80\xaf"
     "523 narrow\r\n",
     {"German.mp3", "ISO", "NT 4.mp3", "Spanish", "OEM", "ANSI", "UTF-8", "narrow"}},
    {"NT lines without a size or kind",
     "03/14/2004  10:30 PM\r\n03/14/2004 10:30 a b c 1 Three markers\r\n"
     "03/14/2004 10:30 PM Name 9:05a x\r\n03/14/2004 10:30 1,,2 Size\r\n",
     {}},
    {"an NT name loses its leading blanks only",
     "03/14/2004  10:30 PM  512   \t  Name  \r\n03/14/2004 10:30 512\r\n",
     {"Name  ", ""}},
    {"an NT link loses its target",
     "03/14/2004  10:30 PM    <JUNCTION>     Docs [C:\\Users\\x\\Documents]\r\n"
     "03/14/2004  10:30 PM    <SYMLINKD>     a [b] [c]\r\n"
     "03/14/2004  10:30 PM    <SYMLINK>      x.txt [..\\x.txt]\r\n"
     "03/14/2004  10:30 PM    <SYMLINK>      y [z] w\r\n"
     "03/14/2004  10:30 PM    <DIR>          Live [2004]\r\n",
     {"Docs", "a [b]", "x.txt", "y [z] w", "Live [2004]"}},
    {"a link name too long to hold keeps its target",
     "03/14/2004 10:30 <JUNCTION> " + std::string(ListingReader::LINK_NAME_LIMIT, 'j') + " [t]\n",
     {std::string(ListingReader::LINK_NAME_LIMIT, 'j') + " [t]"}},
    {"NT lines of Korean and Chinese Windows, with the marker ahead of the time",
     "2021-03-14  \xBF\xC0\xC8\xC4 10:30    <DIR>          \xC0\xBD\xBE\xC7\r\n"
     "2021-03-14  \xBF\xC0\xC0\xFC 09:05         4,523,008 \xB3\xEB\xB7\xA1.mp3\r\n"
     "2021/03/14  \xA4\x57\xA4\xC8 09:05         4,523,008 \xAA\xED.mp3\r\n"
     "2021/03/14  \xA4\x55\xA4\xC8 10:30    <JUNCTION>     \xAD\xB5 [D:\\x]\r\n"
     "2021/03/14  \xCF\xC2\xCE\xE7 10:30    <DIR>          GBK\r\n"
     "2021-03-14  \xEC\x98\xA4\xED\x9B\x84 10:30    <DIR>          UTF-8\r\n",
     {"\xC0\xBD\xBE\xC7", "\xB3\xEB\xB7\xA1.mp3", "\xAA\xED.mp3", "\xAD\xB5", "GBK", "UTF-8"}},
    {"a marker ahead of the time only after a date, and only a known one",
     "2021-03-14  PM 10:30    <DIR>          English\r\n"
     "x  \xBF\xC0\xC8\xC4 10:30    <DIR>          No date\r\n"
     "2021-03-14  \xBF\xC0\xC8\xC4 10:30 Nothing\r\n",
     {}},
    {"a date first, but no time second", "03-14-99 x 10:30p Name\n", {"Name"}},
    // PowerShell tables: the dash line under the column header sets the name
    // column; the table runs to the next blank line.
    {"a PowerShell 7 table",
     "\r\n    Directory: D:\\Music\\Jazz\r\n\r\n"
     "Mode                 LastWriteTime         Length Name\r\n"
     "----                 -------------         ------ ----\r\n"
     "d----          14.03.2021    22:30                Live\r\n"
     "-a---          13.03.2021    07:12       12582912 Softly, As In A Morning Sunrise.mp3\r\n"
     "-a---          13.03.2021    07:10            731 playlist.m3u\r\n"
     "la---          14.03.2021    22:36              0 Latest.m3u -> D:\\Music\\Latest.m3u\r\n"
     "d----          14.03.2021    22:30                01 - Intro  \t \r\n"
     "\r\n",
     {"Live", "Softly, As In A Morning Sunrise.mp3", "playlist.m3u", "Latest.m3u", "01 - Intro"}},
    {"a Windows PowerShell 5.1 table, and a dir line after its blank line",
     "Mode                LastWriteTime         Length Name\n"
     "----                -------------         ------ ----\n"
     "d-----        3/14/2021  10:30 PM                Live\n"
     "-a----        3/13/2021   7:12 AM       12582912 Song <1> & 2.mp3\n"
     "d----l        3/14/2021  10:36 PM                Latest -> D:\\Music\\Latest\n"
     "-a---l        3/14/2021  10:36 PM              0 A -> B -> C\n"
     "-a----        3/14/2021  10:36 PM              7 Not a link -> x\n"
     "   \t\n"
     "b 9:05a dir rules\n",
     {"Live", "Song <1> & 2.mp3", "Latest", "A", "Not a link -> x", "dir rules"}},
    {"what a table line must be",
     "Mode LastWriteTime Length Name\r"
     "---- ------------- ------ ----\r"
     "x---- 14.03.2021 22:30    bad mode\r"
     "d---- 14.3.21x 22:30      bad date\r"
     "d---- 14.03.2021 22.30    no clock\r"
     "d---- 14.03.2021 22:30 1 2 3 name\r"
     "d---- 14.03.21 pm 10:30   markers first\r"
     "d---- 14.03.21 10:30 pm 1 markers after\r"
     "a 10:30p   no dir rules\r"
     "d---- 14.03.2021 22:30\r"
     "d---- 14.03.2021 22:30      \r"
     "d---- 14.03.2021 22:30    [a]  end\r",
     {"markers first", "markers after", "[a]  end"}},
    {"a table's end marker is ahead of its name column",
     "Mode LastWriteTime Length Name\n---- ------------- ------ ----\n"
     "d---- 14.03.2021 22:30    listed: x\n"
     "d---- listed: 22:30 1\n"
     "d---- 14.03.2021 22:30    After the end\n",
     {"listed: x"}},
    {"a column header needs its dash line, the first word at the line start",
     "Mode LastWriteTime Length Name\n"
     "d---- 14.03.2021 22:30 1 x\n"
     " Mode LastWriteTime Length Name\n---- ------------- ------ ----\n"
     "d---- 14.03.2021 22:30 y\n"
     "Mode LastWriteTime Length Name\n---- ------------- ------\n"
     "d---- 14.03.2021 22:30 z\n"
     "Mode LastWriteTime Length Name\nMode LastWriteTime Length Name\n"
     "---- ------------- ------ ----\n"
     "d---- 14.03.2021 22:30    w\n",
     {"1 x", "y", "z", "w"}},
    {"a table's names with a NUL kept whole",
     "Mode LastWriteTime Length Name\n---- ------------- ------ ----\n"
     "d---- 14.03.2021 22:30    Na\0me  \nd---- 14.03.2021 22:30    x\n"s,
     {"Na\0me"s, "x"}},
    {"a table's columns in characters of UTF-8 text",
     "Mode   LastWriteTime Length Name\n"
     "----   ---------- --------------- ----\n"
     "-a---  2021-03-14 \xEC\x98\xA4\xED\x9B\x84 10:30    731 Caf\xC3\xA9.mp3\n",
     {"Caf\xC3\xA9.mp3"}},
    {"NT lines follow the NT rule alone", "03/14/2004 10:30p Name 9:05a x\n", {}},
};

// The parameter is the chunk size in bytes that the reader is built with.
class ListingScannerTest : public testing::TestWithParam<std::size_t> {};

// Every chunk size, down to one byte, must find the same entries, so that a
// chunk boundary inside a CR LF pair, a token, a name or before a Ctrl-Z is harmless.
TEST_P(ListingScannerTest, FindsTheEntriesOfEachListing) {
  for (const ListingCase& c : LISTING_CASES) {
    // The listing goes to the reader undecoded and names are taken as "raw", so high bytes are
    // expected back as they stand. The check doesn't stop the loop: one run names each case that
    // fails at this chunk size.
    EXPECT_EQ(entries_of(c.listing, GetParam()), c.entries) << c.what;
  }
}

// The same listings in UTF-16, little- and big-endian, with and without a
// byte-order mark, and in UTF-8 with a mark, give the same entries: those of
// ASCII text (code page bytes mean other characters in Unicode).
TEST_P(ListingScannerTest, FindsTheSameEntriesInEveryEncoding) {
  for (const ListingCase& c : LISTING_CASES) {
    // A byte such as 0xE9 would become U+00E9 in UTF-16 and come back as the two bytes C3 A9,
    // which the expected names of the table don't hold.
    if (!is_ascii(c.listing)) continue;
    // cmd /u's listings begin with a line end; a listing without a mark is
    // told UTF-16 only by NUL high bytes, so not where a NUL comes early.
    const std::string cmd_u = utf16("\r\n" + c.listing);
    // The marks hold no NUL, so they can be plain literals. The expected entries are the same for
    // each encoding because ASCII text has the same bytes in UTF-8, the form in which decoded
    // names come out.
    std::vector<std::pair<const char*, std::string>> encodings = {
        {"UTF-16 LE with a mark", "\xFF\xFE" + utf16(c.listing)},
        {"UTF-16 BE with a mark", "\xFE\xFF" + utf16(c.listing, true)},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + c.listing},
    };
    // The rule looks at the first 16 bytes, which are 8 code units. The line end put in front
    // takes 2 of them, so the first 6 characters of the listing are the ones that must not be NUL.
    // "li\0sted:" is left out for its NUL at index 2, while "a 10:30p\0junk" stays in, its NUL
    // being at index 8.
    if (c.listing.substr(0, 6).find('\0') == std::string::npos) {
      encodings.emplace_back("UTF-16 LE without a mark", cmd_u);
    }
    for (const auto& [encoding, listing] : encodings) {
      EXPECT_EQ(entries_of_text(listing, GetParam()), c.entries) << c.what << ", " << encoding;
    }
    // Without a mark or NUL high bytes the decoder must pass the text through as it is, so this
    // gives what the undecoded reading gives.
    EXPECT_EQ(entries_of_text(c.listing, GetParam()), c.entries) << c.what << ", 8-bit";
  }
}

// A surrogate pair, a CR LF and a character beyond ASCII at every place
// relative to the chunk ends and to the ends of the reads below, reads of one
// byte (half a code unit) included.
TEST_P(ListingScannerTest, DecodesUtf16AcrossEveryChunkEnd) {
  // "a 10:30p Ça😀\r\nb 9:05a B", U+1F600 being D83D DE00.
  const std::string text = utf16(
                               "a 10:30p \xC7"
                               "a") +
                           "\x3D\xD8\x00\xDE"s + utf16("\r\nb 9:05a B");
  // Ç is U+00C7, in UTF-8 C3 87. The pair D83D DE00 stands for 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600, in UTF-8 F0 9F 98 80, so 4 bytes of input become 4 bytes of output only once both
  // halves have been seen.
  const Entries entries = {
      "\xC3\x87"
      "a\xF0\x9F\x98\x80",
      "B"};
  // Leading blanks change no entry, but each moves what follows by one byte in the decoded chunk
  // and by two bytes in the source. The shifts thus bring the pair and the line end to different
  // places relative to the chunk ends.
  for (std::size_t shift = 0; shift < 24; ++shift) {
    const std::string listing = "\xFF\xFE" + utf16(std::string(shift, ' ')) + text;
    // 0 sets no limit. After a read of 1, 3 or 5 bytes an odd byte may be left over, which the
    // decoder must keep until the other half of its unit arrives.
    for (std::size_t most_per_read : {0, 1, 2, 3, 5}) {
      EXPECT_EQ(entries_of_text(listing, GetParam(), most_per_read), entries)
          << "shift " << shift << ", reads of at most " << most_per_read;
    }
  }
}

// GoogleTest applies these values to the whole suite, so the TEST_P that follows this line runs
// with them as well. A chunk of one byte puts a boundary between any two bytes; 15, 16, 17 and 63,
// 64, 65 end just before, at and just after a power of two.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, ListingScannerTest,
                         testing::Values(1, 2, 3, 7, 15, 16, 17, 63, 64, 65,
                                         ListingReader::DEFAULT_CHUNK_SIZE));

// In a double-byte code page "]" may be the second byte of a pair, which
// ends no link target: 0x83 0x5D is ゾ in 932, 0xA5 0x5D is 包 in 950; 0x85
// makes no pair in 932.
TEST_P(ListingScannerTest, ALinkTargetEndsAtABracketThatIsNoSecondByte) {
  // Each line ends in the byte 5D, but whether that byte is a bracket depends on the byte before
  // it and on the code page. The second line has the pair 83 5D in its name and again in its
  // target, followed by a bracket of its own, so its target ends properly under each of the three
  // readings.
  const std::string listing =
      "2021/03/14  10:30    <SYMLINKD>     a [b \x83]\r\n"
      "2021/03/14  10:30    <JUNCTION>     \x83] [C:\\\x83]]\r\n"
      "2021/03/14  10:30    <SYMLINK>      x [y\x85]\r\n"
      "2021/03/14  10:30    <SYMLINK>      \xA5] [\xA5]\r\n";
  // With raw names each byte stands for itself, so the last 5D closes the target on all four
  // lines.
  EXPECT_EQ(entries_of(listing, GetParam()), (Entries{"a", "\x83]", "x", "\xA5]"}));
  // In 932 the first line ends in the second byte of a pair, so there is no closing bracket and
  // the name keeps its "[b". 0xA5 is a character of one byte here, so the bracket after it on the
  // last line is real and the target goes.
  EXPECT_EQ(entries_of(listing, GetParam(), "932"), (Entries{"a [b \x83]", "\x83]", "x", "\xA5]"}));
  // In 950 it is the other way round: 0xA5 takes the last 5D as its second byte, so the fourth
  // line keeps everything, while 0x83 makes no pair with 5D and the first line loses its target.
  EXPECT_EQ(entries_of(listing, GetParam(), "950"), (Entries{"a", "\x83]", "x", "\xA5] [\xA5]"}));
}

TEST(ListingLanguages, EastAsianVolumeAndSummaryLinesTellTheirCodePage) {
  // The label is expected as the bytes that stand in the line, not converted to another encoding.
  // The code page is the one that the wording of the line gives away.
  struct VolumeCase {
    std::string line;
    std::string label;
    int code_page;
  };
  // A line that names no label is still a volume line and still tells its code page, so it has its
  // place here beside those with one. The last two lines give 65001: for UTF-8 text the answer is
  // the UTF-8 code page, not that of the language.
  const VolumeCase volumes[] = {
      {" \x83h\x83\x89\x83"
       "C\x83u D \x82\xCC\x83{\x83\x8A\x83\x85\x81[\x83\x80 \x83\x89\x83x\x83\x8B\x82\xCD MUSIC_CD "
       "\x82\xC5\x82\xB7",
       "MUSIC_CD", 932},
      {" \x83h\x83\x89\x83"
       "C\x83u C "
       "\x82\xCC\x83{\x83\x8A\x83\x85\x81["
       "\x83\x80\x82\xC9\x82\xCD\x83\x89\x83x\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82"
       "\xF1\x81"
       "B",
       "", 932},
      {" \xC7\xFD\xB6\xAF\xC6\xF7 D \xD6\xD0\xB5\xC4\xBE\xED\xCA\xC7 New Volume", "New Volume",
       936},
      {" \xC7\xFD\xB6\xAF\xC6\xF7 D "
       "\xD6\xD0\xB5\xC4\xBE\xED\xC3\xBB\xD3\xD0\xB1\xEA\xC7\xA9\xA1\xA3",
       "", 936},
      {" \xBA\xCF\xBA\xD0\xB0\xCF D \xA4\xA4\xAA\xBA\xBA\xCF\xBA\xD0\xACO MUSIC_CD", "MUSIC_CD",
       950},
      {" E \xB5\xE5\xB6\xF3\xC0\xCC\xBA\xEA\xC0\xC7 \xBA\xBC\xB7\xFD: \xB7\xCE\xC4\xC3 "
       "\xB5\xF0\xBD\xBA\xC5\xA9",
       "\xB7\xCE\xC4\xC3 \xB5\xF0\xBD\xBA\xC5\xA9", 949},
      {" E \xB5\xE5\xB6\xF3\xC0\xCC\xBA\xEA\xC0\xC7 \xBA\xBC\xB7\xFD\xBF\xA1\xB4\xC2 "
       "\xC0\xCC\xB8\xA7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.",
       "", 949},
      // The same Korean words in UTF-8, and a UTF-8 line that begins with no drive.
      {" E \xEB\x93\x9C\xEB\x9D\xBC\xEC\x9D\xB4\xEB\xB8\x8C\xEC\x9D\x98 \xEB\xB3\xBC\xEB\xA5\xA8: "
       "DISK",
       "DISK", 65001},
      {" Il volume nell'unit\xC3\xA0 D \xC3\xA8 MUSICA", "MUSICA", 65001},
  };
  for (const VolumeCase& c : volumes) {
    const ListingLine line = read_listing_line(c.line);
    EXPECT_EQ(line.kind, LineKind::volume) << c.line;
    EXPECT_EQ(line.text, c.label) << c.line;
    EXPECT_EQ(line.code_page, c.code_page) << c.line;
  }
  // Some volume lines above begin with a drive letter instead of a word. A lone letter at the
  // start must not be enough to make a line one of them.
  EXPECT_EQ(read_listing_line(" E drive is fine").kind, LineKind::other);
  // The four lines hold the same numbers, so only the words around them can make the difference
  // between the code pages.
  const std::pair<std::string, int> summaries[] = {
      {"               2 \x8C\xC2\x82\xCC\x83t\x83@\x83"
       "C\x83\x8B           9,765,888 \x83o\x83"
       "C\x83g",
       932},
      {"               2 \xB8\xF6\xCE\xC4\xBC\xFE      9,765,888 \xD7\xD6\xBD\xDA", 936},
      {"               2 \xAD\xD3\xC0\xC9\xAE\xD7       9,765,888 \xA6\xEC\xA4\xB8\xB2\xD5", 950},
      {"               2\xB0\xB3 \xC6\xC4\xC0\xCF           9,765,888 \xB9\xD9\xC0\xCC\xC6\xAE",
       949},
  };
  for (const auto& [text, code_page] : summaries) {
    // The count and the size are read whatever the language of the words: "9,765,888" loses its
    // separators and gives 9765888. The code page isn't taken from this result but asked of
    // summary_code_page with the same text.
    const ListingLine line = read_listing_line(text);
    EXPECT_EQ(line.kind, LineKind::summary) << text;
    EXPECT_EQ(line.files, 2u) << text;
    EXPECT_EQ(line.bytes, 9765888u) << text;
    EXPECT_EQ(summary_code_page(text), code_page) << text;
  }
  // Plain ASCII words tell no code page, which is reported as 0.
  EXPECT_EQ(summary_code_page("        2 File(s)  9,347,328 bytes"), 0);
  // This line shares the bytes B0 B3 after its count, and B9 D9 C0 CC C6 AE after its size, with
  // the 949 summary above. It gives 0 all the same, so those bytes alone must not be taken as
  // proof of a code page.
  EXPECT_EQ(summary_code_page("               3\xB0\xB3 \xB5\xF0\xB7\xBA\xC5\xCD\xB8\xAE  "
                              "1,234,567,168 \xB9\xD9\xC0\xCC\xC6\xAE \xB3\xB2\xC0\xBD"),
            0);
  // The answer is 'a' or 'p' for a known marker and 0 for none. "PM" gives 0 because it is only
  // known after the time; the listing table has the matching case, a line with "PM 10:30" that is
  // no entry.
  EXPECT_EQ(marker_ahead_of_time("\xBF\xC0\xC8\xC4"), 'p');
  EXPECT_EQ(marker_ahead_of_time("\xA4\x57\xA4\xC8"), 'a');
  EXPECT_EQ(marker_ahead_of_time("PM"), 0);
}

// A line under a table's columns that holds a mode and a date but does not
// fit them is no entry, and is reported with its table; the count of lines
// holds at every chunk size, the heading where it is in the chunk.
TEST(ListingScanner, ReportsTableLinesThatTheColumnsCannotRead) {
  // The dash line sets where the name column begins, here after 4 + 17 + 13 + 9 + 6 + 1 = 50
  // columns. The rows below are laid out against that number, so a change to the blanks here
  // changes which of them fit.
  const std::string header =
      "Mode                 LastWriteTime         Length Name\r\n"
      "----                 -------------         ------ ----\r\n";
  // Fits.mp3 begins exactly after 50 columns. The next name begins after 49, so the name column
  // falls on its second letter; the one after that begins after 44, and the column falls inside
  // "far". The row without a time is shorter than 50 columns. The line of no table row has neither
  // mode nor date, so it is passed over without being counted. Line numbers start at 1 and count
  // blank lines and headings too, so adding a line here moves the 7 and the 21 below.
  const std::string listing =
      "\r\n    Directory: D:\\Music\r\n\r\n" + header +
      "-a---          13.03.2021    07:12        4523008 Fits.mp3\r\n"
      "-a---         13.03.2021    07:12        4523008 One column off.mp3\r\n"  // line 7
      "-a---          13.03.2021    07:12  4523008 Too far left.mp3\r\n"
      "a line of no table row\r\n"
      "\r\n    Directory: D:\\Rock\r\n\r\n" +
      header +
      "d----          14.03.2021    22:30                Jazz\r\n"
      "\r\n    Directory: D:\\Pop\r\n\r\n" +
      header + "-a---          13.03.2021  4523008 no time.mp3\r\n";  // line 21
  for (const std::size_t chunk_size : {std::size_t{16}, std::size_t{100}, std::size_t{4096}}) {
    ListingReader reader(MemorySource{listing}, chunk_size);
    // The scan must run to its end before the unread lines are looked at, since the last of them
    // stands on the last line of the listing.
    EXPECT_EQ(entries_found_by(reader), (std::vector<std::string>{"Fits.mp3", "Jazz"}));
    const std::vector<UnreadTable>& unread = reader.unread_tables();
    // The table under D:\Rock reads in full and gets no record, so three tables make two records.
    // The assertion stops the test here on another count, as the checks below index both.
    ASSERT_EQ(unread.size(), 2u) << chunk_size;
    // The two misplaced rows of one table are gathered in one record, which keeps the line number
    // of the first.
    EXPECT_EQ(unread[0].lines, 2u) << chunk_size;
    EXPECT_EQ(unread[0].first_line, 7u) << chunk_size;
    EXPECT_EQ(unread[1].lines, 1u) << chunk_size;
    EXPECT_EQ(unread[1].first_line, 21u) << chunk_size;
    // At this size the whole listing lies in one chunk, so the headings are still at hand when the
    // bad rows are met. With smaller chunks a heading may be gone by then, and the test asks
    // nothing of it.
    if (chunk_size == 4096) {
      EXPECT_EQ(unread[0].heading, "D:\\Music");
      EXPECT_EQ(unread[1].heading, "D:\\Pop");
    }
  }
}

TEST(ListingScanner, ReportsEndMarkerThenNothingElse) {
  // The marker stands ahead of a time token on its own line. Tokens are taken in order, so the
  // marker must end the scan before "9:05a B" can become an entry.
  ListingReader reader(MemorySource{"a 10:30p A\nTotal files listed: 9:05a B\n"});
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::entry);
  EXPECT_EQ(read_entry_name(reader), "A");
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::end_marker);
}

TEST(ListingScanner, ReportsNoFurtherTokenAtTheEnd) {
  ListingReader reader(MemorySource{"a 10:30p A\n words \n"});
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::entry);
  EXPECT_EQ(read_entry_name(reader), "A");
  // Words without a time make no entry and are no error either. The second call checks that the
  // answer stays the same once the text has run out.
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::no_further_token);
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::no_further_token);
}

TEST(ListingScanner, ReadsNothingAfterTheEndMarker) {
  const std::string listing = "a 10:30p A\nlisted: 9:05a B\n";
  // The source stays a variable of the test and the reader gets a lambda that refers to it, so
  // that `taken` can be read here after the scan.
  MemorySource source{listing};
  // One-byte chunks show how far the reader went: one byte past the marker,
  // the white space that ends it.
  ListingReader reader(
      [&source](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return source(buffer, size, next, prepare);
      },
      1);
  while (reader.scan_for_entry() == ScanResult::entry) read_entry_name(reader);
  // "listed:" begins at offset 11 and is 7 bytes long, and the blank after it is the eighth byte:
  // 11 + 8 = 19 bytes taken. The blank has to be read, as a token isn't known to be over before
  // it.
  EXPECT_EQ(source.taken, listing.find("listed:") + 8);
}

// A name is handed out straight from the chunk: pieces of at most one chunk,
// as many as the chunks it spans, whatever its length.
TEST(ListingScanner, LongNameComesInPiecesOfAtMostAChunk) {
  // One letter repeated lets each piece be checked by its length alone, wherever the chunks cut
  // the name.
  const std::string name(10000, 'n');
  ListingReader reader(MemorySource{"a 10:30p " + name + "\r\nb 9:05a B\r\n"}, 4096);
  ASSERT_EQ(reader.scan_for_entry(), ScanResult::entry);
  std::vector<std::size_t> sizes;
  while (std::optional<std::string_view> piece = reader.read_name_piece()) {
    EXPECT_EQ(*piece, std::string(piece->size(), 'n'));
    // Only the size is kept, because a stored view could point at bytes that the next chunk has
    // replaced.
    sizes.push_back(piece->size());
  }
  // "a 10:30p " takes 9 bytes of the first chunk and leaves 4087 for the name. The second piece
  // fills a chunk with 4096, and the third has the remaining 1817; together they make 10000.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4096 - 9, 4096, 10000 - 4096 * 2 + 9}));
  ASSERT_EQ(reader.scan_for_entry(), ScanResult::entry);
  EXPECT_EQ(read_entry_name(reader), "B");
}

// An NT line is read alike wherever its markers, size or kind and name
// begin and end, within the bytes after its time that the scan looks at at
// once or beyond them, in a chunk or across chunks.
TEST(ListingScanner, ReadsAnNtLineAlikeWhereverItsColumnsEnd) {
  // Six of the eight lines added in each round are entries and add to `expected`; the last two are
  // none and add nothing. A scanner that wrongly took one of those would shift all names after it,
  // so the comparison would fail.
  std::string listing;
  Entries expected;
  // Growing the gap one blank at a time pushes the size, the kind and the name step by step
  // further from the time.
  for (std::size_t shift = 0; shift <= 34; ++shift) {
    const std::string blanks(shift, ' '), n = std::to_string(shift);
    listing += "03/14/2004  10:30 PM" + blanks + " 4,523,008 Size " + n + "\r\n";
    expected.push_back("Size " + n);
    // This line has no marker after its time and a tab instead of a blank ahead of its name. The
    // target in brackets must be gone from the name.
    listing += "03/14/2004  10:30" + blanks + " <JUNCTION>\tLink " + n + " [x]\r\n";
    expected.push_back("Link " + n);
    // The NUL cuts the token to "4,52", which is still a size, so the name begins after the whole
    // token. The literal is split because "\0" followed by 3 would be read as the single octal
    // escape \03.
    listing += "03/14/2004  10:30 PM" + blanks + " 4,52\0"s + "3 Nul " + n + "\r\n";
    expected.push_back("Nul " + n);
    // Cut at its NUL, "12\0,3" is the size 12. The name therefore begins at the next token, and
    // the 512 belongs to it.
    listing += "03/14/2004  10:30 PM" + blanks + " 12\0,3 512 Cut "s + n + "\r\n";
    expected.push_back("512 Cut " + n);
    // Here the gap lies between the size and the name, so the size is found near the time and the
    // name may begin far beyond it.
    listing += "03/14/2004  10:30 PM 512" + blanks + " Far " + n + "\r\n";
    expected.push_back("Far " + n);
    // A line that ends right after its size is still an entry, with an empty name.
    listing += "03/14/2004  10:30 PM" + blanks + " 512\r\n";
    expected.push_back("");
    // Neither line reaches a size or kind: one has the markers PM, a and b and then a plain word,
    // the other just PM twice. Under the NT rule such a line is no entry.
    listing += "03/14/2004  10:30 PM" + blanks + " a b Three markers\r\n";
    listing += "03/14/2004  10:30 PM" + blanks + " PM\r\n";
  }
  // 61 bytes is close to the length of these lines, and their lengths change with the shift, so
  // the chunk ends fall at many different columns.
  for (const std::size_t chunk_size : {std::size_t{61}, ListingReader::DEFAULT_CHUNK_SIZE}) {
    EXPECT_EQ(entries_of(listing, chunk_size), expected) << chunk_size;
  }
}

// A name left unread, or read in part, is skipped by the next scan.
TEST(ListingScanner, NextScanSkipsWhatIsLeftOfAName) {
  // The names hold time tokens of their own, "9:05a" and "9:07a". If a scan went on from the
  // middle of a name instead of from the next line, those would turn up as entries.
  ListingReader reader(MemorySource{"a 10:30p One 9:05a x\nb 9:06a Two 9:07a y\nc 9:08a C\n"}, 2);
  ASSERT_EQ(reader.scan_for_entry(), ScanResult::entry);
  ASSERT_EQ(reader.scan_for_entry(), ScanResult::entry);
  // "T" is at offset 29, the second byte of the chunk that holds offsets 28 and 29, so the first
  // piece is that one letter. The rest, "wo 9:07a y", is left for the next scan to skip.
  EXPECT_EQ(reader.read_name_piece(), "T");
  ASSERT_EQ(reader.scan_for_entry(), ScanResult::entry);
  EXPECT_EQ(read_entry_name(reader), "C");
}

TEST(ListingScanner, ReadErrorEndsTheScanAndIsReported) {
  // Counts how often the source is asked: the first call delivers text, and any later one reports
  // an error with -1.
  int calls = 0;
  ListingReader reader(
      [&calls](char* buffer, std::size_t size, char*, const ChunkPreparer&) -> std::ptrdiff_t {
        if (calls++ > 0) return -1;
        const std::string_view text = "a 10:30p A\nb 9:05a Bob\n";
        // The copy is limited by both lengths, so the source stays within the buffer whatever
        // chunk size is set below. The count returned is the number of bytes written.
        std::memcpy(buffer, text.data(), std::min(size, text.size()));
        return static_cast<std::ptrdiff_t>(std::min(size, text.size()));
      },
      18);  // the first chunk ends right after 9:05a
  // "a 10:30p A" and its line end are 11 bytes and "b 9:05a" is 7, which makes the 18. The name
  // "Bob" is never delivered.
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::entry);
  EXPECT_EQ(read_entry_name(reader), "A");
  // The first entry lies wholly in the first chunk, so the failing read hasn't been made yet and
  // no error may show.
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::entry);
  // What was read before the error isn't thrown away: the text stops after a time, and a line that
  // ends at its time is named by its short name. A caller must therefore look at failed() before
  // it relies on the last entry.
  EXPECT_EQ(read_entry_name(reader), "b");  // the line broke off at its time
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.scan_for_entry(), ScanResult::no_further_token);
  EXPECT_EQ(calls, 2);  // a failed source is not asked again
}

// Like the cases for the scanner, but run through the decoder; the expected names are UTF-8
// whatever the encoding of the listing, unless it is taken as 8-bit text.
struct TextCase {
  const char* what;
  std::string listing;
  Entries entries;
};

// What a listing's own encoding makes of its text.
TEST(ListingScanner, ReadsUnicodeListings) {
  // U+FFFD in UTF-8, which stands in for each part of UTF-16 text that makes no character.
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string le = "\xFF\xFE", be = "\xFE\xFF";
  // Several cases hold units whose single bytes look like control characters. In little-endian
  // order 00 1A is U+1A00 and comes out as E1 A8 80, and 0D 0A is U+0A0D and comes out as E0 A8
  // 8D, so Ctrl-Z and line ends must be looked for after decoding. A broken unit costs one
  // replacement each: a lone high surrogate followed by an odd byte gives two. Only broken halves
  // are replaced, and the text after them is read on as usual.
  const TextCase cases[] = {
      {"an odd byte at the end", le + utf16("a 10:30p N") + "A", {"N" + replacement}},
      {"a high surrogate without its low one",
       le + utf16("a 10:30p ") + "\x3D\xD8" + utf16("x\n"),
       {replacement + "x"}},
      {"a low surrogate alone",
       le + utf16("a 10:30p ") + "\x00\xDE"s + utf16("x\n"),
       {replacement + "x"}},
      {"a high surrogate at the end", le + utf16("a 10:30p x") + "\x3D\xD8", {"x" + replacement}},
      {"a high surrogate and an odd byte at the end",
       le + utf16("a 10:30p x") + "\x3D\xD8\x41",
       {"x" + replacement + replacement}},
      {"big-endian pairs",
       be + utf16("a 10:30p ", true) + "\xD8\x3D\xDE\x00"s,
       {"\xF0\x9F\x98\x80"}},
      {"U+001A ends the listing",
       le + utf16("a 10:30p A\nb 10:31p B\x1a c 10:32p C\n"),
       {"A", "B"}},
      {"a 1A byte in a unit does not",
       le + utf16("a 10:30p ") + "\x00\x1A"s + utf16("\nb 9:05a B"),
       {"\xE1\xA8\x80", "B"}},
      {"0D 0A bytes in a unit end no line",
       le + utf16("a 10:30p ") + "\x0D\x0A" + utf16("x\n"),
       {"\xE0\xA8\x8Dx"}},
      {"U+0000 stays in a name",
       le + utf16("a 10:30p Na"s + '\0' + "me\nb 9:05a B"),
       {"Na\0me"s, "B"}},
      {"a mark alone", le, {}},
      {"a UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"a UTF-8 mark is dropped only at the start",
       "\xEF\xBB\xBF"
       "a 10:30p \xEF\xBB\xBF"
       "x\n",
       {"\xEF\xBB\xBF"
        "x"}},
      {"cmd /u, shorter than 16 bytes", utf16("a 10:30p"), {"a"}},
      {"NUL high bytes must begin the listing", "ab" + utf16("a 10:30p x"), {}},
  };
  for (const TextCase& c : cases) {
    // Characters of three and four bytes don't fit in a chunk of one byte, so the decoder has to
    // hand them over in parts.
    for (std::size_t chunk_size :
         {std::size_t{1}, std::size_t{7}, ListingReader::DEFAULT_CHUNK_SIZE}) {
      EXPECT_EQ(entries_of_text(c.listing, chunk_size), c.entries)
          << c.what << ", chunk size " << chunk_size;
    }
  }
}

// The rule that tells a listing's encoding from its first 16 bytes.
TEST(ListingEncoding, IsToldByTheFirstBytes) {
  // Without a mark, little-endian text needs at least two whole units: "\r\0\n\0" is enough, three
  // bytes are not. Within the first 16 bytes each high byte must be NUL and each low byte must
  // not, so an \x01 as the sixteenth byte or a unit of two NULs makes the text 8-bit. The 0x80
  // after those 16 bytes no longer matters. Big-endian text is only told by its mark.
  const std::pair<std::string, ListingEncoding> cases[] = {
      {"\xFF\xFE", ListingEncoding::utf16_little_endian},
      {"\xFF\xFE"
       "a",
       ListingEncoding::utf16_little_endian},
      {"\xFE\xFF\0a"s, ListingEncoding::utf16_big_endian},
      {"\xEF\xBB\xBF", ListingEncoding::utf8_with_mark},
      {"\xEF\xBB", ListingEncoding::eight_bit},
      {"\r\0\n\0 \0V\0o\0l\0u\0m\0"s, ListingEncoding::utf16_little_endian},
      {"\r\0\n\0"s, ListingEncoding::utf16_little_endian},
      {"\r\0\n"s, ListingEncoding::eight_bit},
      {"\r\0"s, ListingEncoding::eight_bit},
      {"\r\0\n\0 \0V\0o\0l\0u\0m\0\x80\0"s, ListingEncoding::utf16_little_endian},
      {"\r\0\n\0 \0V\0o\0l\0u\0\0\0"s, ListingEncoding::eight_bit},
      {"\r\0\n\0 \0V\0o\0l\0u\0m\x01"s, ListingEncoding::eight_bit},
      {"\0\r\0\n"s, ListingEncoding::eight_bit},
      {" Volume in drive D is CD", ListingEncoding::eight_bit},
      {"", ListingEncoding::eight_bit},
  };
  for (const auto& [head, encoding] : cases) {
    // PrintToString shows NULs and high bytes as escapes, so a failing case can be told from its
    // neighbours in the output.
    EXPECT_EQ(encoding_of(head), encoding) << testing::PrintToString(head);
  }
}

TEST(TokenTests, TimeToken) {
  // The accepted tokens end in a colon, two characters and a lower-case a or p. The characters
  // needn't be digits, as "xx:yyp" shows. "1:0a" has one character too few after its colon,
  // "100:300p" one too many. The whole token has to fit, so a blank or an m at the end rules it
  // out.
  const std::pair<const char*, bool> cases[] = {
      {"9:05a", true},   {"10:30p", true},    {"123:45a", true}, {"xx:yyp", true},
      {"10:30P", false}, {"10:30A", false},   {"10:30", false},  {"1:0a", false},
      {"", false},       {"100:300p", false}, {"10-30p", false}, {"10:30x", false},
      {"1:30pm", false}, {"10:30p ", false},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(is_time_token(token), expected) << token;
}

TEST(TokenTests, SizeAndKindTokens) {
  // A separator must stand alone between two digits, but different ones may be mixed and the
  // groups needn't have three digits. C2 A0 and E2 80 AF count as one separator each, while C2
  // without its second byte is none. The last two cases set the limit: a token of TOKEN_HEAD_SIZE
  // bytes is too long to be a size, and one byte less is accepted.
  const std::pair<std::string, bool> sizes[] = {
      {"0", true},
      {"4,523,008", true},
      {"4.523.008", true},
      {"4'523'008", true},
      {"4\xff"
       "523",
       true},
      {"4\xa0"
       "523",
       true},
      {"4\xc2\xa0"
       "523",
       true},
      {"4\xe2\x80\xaf"
       "523",
       true},
      {"1'2.3,4", true},
      {"4,,523", false},
      {"4.,523", false},
      {"12345678901234567", true},
      {"1234567890123456,", false},
      {",523", false},
      {"523,", false},
      {"4\xc2"
       "523",
       false},
      {"4 523", false},
      {"", false},
      {std::string(ListingReader::TOKEN_HEAD_SIZE - 1, '9'), true},
      {std::string(ListingReader::TOKEN_HEAD_SIZE, '9'), false},
  };
  for (const auto& [token, expected] : sizes) EXPECT_EQ(is_size_token(token), expected) << token;
  // The text between the brackets isn't looked at, so even "<>" passes. "<" alone fails, as one
  // byte can't serve as both brackets.
  const std::pair<const char*, bool> kinds[] = {
      {"<DIR>", true}, {"<JUNCTION>", true}, {"<>", true}, {"<", false},
      {"<DIR", false}, {"DIR>", false},      {"", false},
  };
  for (const auto& [token, expected] : kinds) EXPECT_EQ(is_kind_token(token), expected) << token;
}

TEST(TokenTests, EndMarker) {
  // The token only has to begin with "listed:", in lower case, and whatever follows the colon is
  // ignored. Something ahead of it, as in "xlisted:", makes it an ordinary token.
  const std::pair<const char*, bool> cases[] = {
      {"listed:", true},  {"listed:x", true}, {"listed:listed:", true},
      {"Listed:", false}, {"LISTED:", false}, {"listed", false},
      {"lis", false},     {"", false},        {"xlisted:", false},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(is_end_marker(token), expected) << token;
}

}  // namespace
