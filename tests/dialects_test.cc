/*
 * Checks how single lines of directory listings are told apart and split into fields. The first
 * tests give handwritten lines to the reader or straight to the NT and DOS rules, and compare the
 * kind, the name and the columns found. A ListingLineReader carries what earlier lines told it,
 * such as a table's columns, so lines must reach it in their order. The last test runs whole
 * example files through two readers in step, one filling a new line each time and one reusing a
 * single line, and compares all that they tell.
 */
#include "listing/dialects.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "listing/dialect_line.h"
#include "listing/dos_dialect.h"
#include "listing/listing_text.h"
#include "listing/nt_dialect.h"
#include "text/code_page.h"
#include "text/utf8_text.h"

namespace {

// One line with the reading expected of it. The two column flags tell which rule took the line:
// both are false for a heading, and also for an entry that has only a time before its name.
struct LineCase {
  std::string line;
  LineKind kind;
  bool nt_columns;
  bool dos_columns;
  std::string name;  // an entry's name, a heading's path or a volume's label
};

// An entry keeps its name in `name`; the other kinds compared here keep their path, label or
// serial in `text`.
std::string text_of(const ListingLine& line) {
  return std::string(line.kind == LineKind::entry ? line.name : line.text);
}

TEST(Dialects, EachLineIsReadByTheFirstDialectThatTakesIt) {
  // The rows stand close to the borders between the rules. "03/14/2004  10:30 PM  no size here" is
  // held by the NT rule although it is no entry, while the same kind of start after a leading
  // space is left for the serial rule, which takes what follows "is".
  const LineCase cases[] = {
      {"03/14/2004  10:30 PM         4,523,008 a b.mp3", LineKind::entry, true, false, "a b.mp3"},
      {"2021-03-14  \xBF\xC0\xC8\xC4 10:30    <DIR>          x", LineKind::entry, true, false, "x"},
      {"SONG     MP3     4,523,008  03-14-99 10:30p Song.mp3", LineKind::entry, false, true,
       "Song.mp3"},
      {"README   TXT         1,024  03-14-99 22:30", LineKind::entry, false, true, ""},
      {"10:30p loose name", LineKind::entry, false, false, "loose name"},
      // A date and a time first make an NT line, which without a size is nothing.
      {"03/14/2004  10:30 PM  no size here", LineKind::other, true, false, ""},
      // An indented line whose date and time tell no entry may still be a serial.
      {" 03/14/2004 10:30 is 3F21-0A1C", LineKind::serial, false, false, "3F21-0A1C"},
      {"03/14/2004  listed:here", LineKind::end_marker, false, false, ""},
      {" Directory of D:\\MUSIC", LineKind::heading, false, false, "D:\\MUSIC"},
      {" Volume in drive D is MP3_CD", LineKind::volume, false, false, "MP3_CD"},
      {" Volume Serial Number is 3F21-0A1C", LineKind::serial, false, false, "3F21-0A1C"},
      {"        2 File(s)  9,347,328 bytes", LineKind::summary, false, false, ""},
      {"     Total Files Listed:", LineKind::totals, false, false, ""},
  };
  for (const LineCase& c : cases) {
    // A new reader for each row, so that no row is read in the light of the one before it.
    ListingLineReader reader;
    const ListingLine line = reader.read(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.nt_columns, c.nt_columns) << c.line;
    EXPECT_EQ(line.dos_columns, c.dos_columns) << c.line;
    // An entry's name is compared even when it is empty, as for README, which has only its short
    // name. For other kinds an empty `name` in the row means that the text is not compared.
    if (c.kind == LineKind::entry || !c.name.empty()) {
      EXPECT_EQ(text_of(line), c.name) << c.line;
    }
  }
}

TEST(Dialects, NtAndDosRulesNeverBothTakeALine) {
  // The NT rule leaves every line it does not take to the 95/98 and DOS rule.
  for (const std::string line :
       {"SONG MP3 1,024 03-14-99 10:30p x", "03-14-99 SONG 10:30p x", "listed: 10:30p x"}) {
    ListingLine nt;
    // These lines have a time and some have a date, but none begins with a date followed by a
    // time, which the NT rule needs.
    EXPECT_FALSE(read_nt_entry(line, CodePage(), nt)) << line;
    ListingLine dos;
    read_dos_entry(line, dos);
    // Only the kind matters here: the DOS rule must make something of each line that the NT rule
    // left.
    EXPECT_NE(dos.kind, LineKind::other) << line;
  }
}

TEST(Dialects, ReadsTheLinesOfDoubleByteListingsAsTheScannerDoes) {
  const CodePage cp932 = *find_code_page("932");
  // In code page 932 the byte 0x83 begins a two-byte character, and the "]" after it is its second
  // byte. The bracket therefore closes nothing, and "[b" with all that follows stays in the name
  // instead of becoming a link's target.
  ListingLine line = read_listing_line("2021/03/14  10:30    <SYMLINKD>     a [b \x83]", cp932);
  EXPECT_EQ(line.kind, LineKind::entry);
  EXPECT_EQ(line.name, "a [b \x83]");
  EXPECT_EQ(line.target, "");
  // Here the first "]" belongs to the name's only character and the next to the target's last one.
  // Just the final "]" is a bracket, so the target ends before it. A search by single bytes would
  // cut both in the wrong place.
  line = read_listing_line("2021/03/14  10:30    <SYMLINKD>     \x83] [C:\\\x83]]", cp932);
  EXPECT_EQ(line.name, "\x83]");
  EXPECT_EQ(line.target, "C:\\\x83]");
  // The marker stands between the date and the time and is not ASCII. It must come out in
  // `markers` with `marker_first` set, without shifting the time, the <DIR> or the name after it.
  line = read_listing_line("2021-03-14  \xBF\xC0\xC8\xC4 10:30    <DIR>          \xC0\xBD\xBE\xC7");
  EXPECT_EQ(line.kind, LineKind::entry);
  EXPECT_TRUE(line.nt_columns);
  EXPECT_TRUE(line.marker_first);
  EXPECT_EQ(line.markers, "\xBF\xC0\xC8\xC4");
  EXPECT_EQ(line.time, "10:30");
  EXPECT_EQ(line.size_or_kind, "<DIR>");
  EXPECT_EQ(line.name, "\xC0\xBD\xBE\xC7");
}

TEST(Dialects, APowerShellTableIsReadByItsColumnsAlsoWhereItsLinesArePassedOver) {
  // The Name column begins at character 50, counted from 0, and so does "10:30p" in the first
  // entry. Read by columns, the time and the two spaces after it belong to the name, and only the
  // spaces at the line's end are dropped. The empty line ends the table, so the last line is read
  // as an NT line again.
  const std::vector<std::string> lines = {
      "Mode                 LastWriteTime         Length Name",
      "----                 -------------         ------ ----",
      "-a----        14.03.2004     22:30        4523008 10:30p  spaced name.mp3  ",
      "-a----        14.03.2004     22:30        4523008 second.mp3",
      "",
      "03/14/2004  10:30 PM         4,523,008 after.mp3",
  };
  for (const bool pass_over_first : {false, true}) {
    ListingLineReader reader;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Index 2 is the table's first entry. A line that is passed over still goes to the reader,
      // which must go on to read the next one by the table's columns; only the passed entry's name
      // is missing from the result.
      if (pass_over_first && i == 2) {
        reader.pass_over(lines[i]);
        continue;
      }
      const ListingLine line = reader.read(lines[i]);
      if (line.kind == LineKind::entry) names.emplace_back(line.name);
    }
    const std::vector<std::string> expected =
        pass_over_first
            ? std::vector<std::string>{"second.mp3", "after.mp3"}
            : std::vector<std::string>{"10:30p  spaced name.mp3", "second.mp3", "after.mp3"};
    EXPECT_EQ(names, expected);
  }
}

/// Every field of a line as text, to tell two readings of it apart.
std::string every_field(const ListingLine& line) {
  std::ostringstream out;
  const DateFields& date = line.date_fields;
  // The bars keep neighbouring texts apart: without them "ab" then "" would look like "a" then
  // "b". int{} writes small integer and character types as numbers, and a size that is not there
  // is written as "-", which differs from a size of 0.
  out << static_cast<int>(line.kind) << '|' << line.name << '|' << line.named_by_short_name
      << line.table_columns << line.nt_columns << line.dos_columns << line.marker_first
      << line.has_short_extension << '|' << line.mode << '|' << line.date << '|' << date.first
      << ' ' << date.second << ' ' << date.third << ' ' << int{date.first_digits} << ' '
      << int{date.third_digits} << ' ' << int{date.separator} << '|' << line.time << '|'
      << line.markers << '|' << line.size_or_kind << '|' << line.target << '|' << line.short_name
      << '|' << line.short_extension << '|' << line.text << '|' << line.code_page << '|'
      << line.files << ' ' << line.bytes << ' ' << line.folders << '|' << line.told << '|'
      << line.folder << '|' << static_cast<int>(line.type) << '|'
      << (line.size ? std::to_string(*line.size) : "-") << '|' << line.dated_unreadably << '|';
  // A line without a date ends at the last bar, so it cannot be taken for one that has a date.
  if (line.modified) {
    const Timestamp& at = *line.modified;
    out << at.year << '-' << at.month << '-' << at.day << ' ' << at.hour << ':' << at.minute << ' '
        << at.has_time;
  }
  return out.str();
}

// The records of the kinds that tell their entries whole read every line into
// one ListingLine, cleared by clear_told_line: what their dialects write must
// all be cleared, so that no line keeps what the line before it told.
TEST(Dialects, ALineOfAToldKindClearedReadsAsANewOne) {
  struct ToldListing {
    const char* file;  // under the project's folder
    ListingKind kind;
    const char* code_page;  // its lines' code page, decoded to UTF-8 as the records do
  };
  const ToldListing listings[] = {
      {"examples/dir-bare.lst", ListingKind::bare, "utf-8"},
      {"examples/dir-s-b.txt", ListingKind::paths, "utf-8"},
      {"examples/find.txt", ListingKind::paths, "utf-8"},
      {"examples/tree-437.txt", ListingKind::windows_tree, "437"},
      {"fuzz/corpus/tree-ascii-chunk-5", ListingKind::windows_tree, "utf-8"},
      {"examples/linux-tree.txt", ListingKind::linux_tree, "utf-8"},
      {"fuzz/corpus/linux-tree-chunk-5", ListingKind::linux_tree, "utf-8"},
      {"examples/ls-lR.txt", ListingKind::ls, "utf-8"},
      {"fuzz/corpus/ls-lR-chunk-5", ListingKind::ls, "utf-8"},
  };
  // The text is decoded to UTF-8 before it is split into lines, so the readers get this code page
  // for every file, also for the one stored in 437.
  const CodePage utf8{CodePage::Kind::utf8, nullptr};
  for (const ToldListing& listing : listings) {
    // Binary mode keeps the line ends as they are stored; text mode on Windows would turn "\r\n"
    // into "\n".
    std::ifstream file(std::string(CDLISTPAGE_SOURCE) + "/" + listing.file, std::ios::binary);
    ASSERT_TRUE(file) << listing.file;
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::string text;
    append_decoded(*find_code_page(listing.code_page), bytes, text);
    // Both depths of reading are tried, since they may fill different fields.
    for (const EntryFields fields : {EntryFields::whole, EntryFields::names}) {
      ListingLineReader fresh(listing.kind, Timestamp{2004, 12, 1, 12, 0}, fields);
      // The whole text is surveyed before its first line is read, as what a line is can depend on
      // lines further down.
      TextLines survey(text);
      while (const std::optional<std::string_view> line = survey.next()) fresh.survey(*line);
      // Copied after the survey, so both readers start from the same state. They must be two:
      // reading moves a reader on, and one reader given each line twice would not be in the same
      // state both times.
      ListingLineReader reused(fresh);
      // Declared outside the loop on purpose: it carries the fields of the line before into the
      // next round, where clear_told_line has to remove them.
      ListingLine line;
      TextLines lines(text);
      std::size_t entries = 0;
      for (std::size_t number = 1; const std::optional<std::string_view> next = lines.next();
           ++number) {
        const ListingLine expected = fresh.read(*next, utf8);
        // Clearing must come before the reading, as read_into may leave alone the fields that the
        // new line does not tell. If a dialect begins to write another field, clear_told_line must
        // reset it too, or the comparison fails at the first line that lacks it.
        clear_told_line(line);
        reused.read_into(*next, utf8, line);
        ASSERT_EQ(every_field(line), every_field(expected)) << listing.file << ":" << number;
        entries += expected.kind == LineKind::entry;
      }
      // Guards against an empty success: a file read as the wrong kind could give equal lines
      // without any entries.
      EXPECT_GT(entries, 3u) << listing.file;
    }
  }
}

}  // namespace
