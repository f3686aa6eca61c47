#include "listing/dialects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "listing/dos_dialect.h"
#include "listing/nt_dialect.h"
#include "text/code_page.h"

namespace {

struct LineCase {
  std::string line;
  LineKind kind;
  bool nt_columns;
  bool dos_columns;
  std::string name;  // an entry's name, a heading's path or a volume's label
};

std::string text_of(const ListingLine& line) {
  return std::string(line.kind == LineKind::entry ? line.name : line.text);
}

TEST(Dialects, EachLineIsReadByTheFirstDialectThatTakesIt) {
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
    ListingLineReader reader;
    const ListingLine line = reader.read(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.nt_columns, c.nt_columns) << c.line;
    EXPECT_EQ(line.dos_columns, c.dos_columns) << c.line;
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
    EXPECT_FALSE(read_nt_entry(line, CodePage(), nt)) << line;
    ListingLine dos;
    read_dos_entry(line, dos);
    EXPECT_NE(dos.kind, LineKind::other) << line;
  }
}

TEST(Dialects, ReadsTheLinesOfDoubleByteListingsAsTheScannerDoes) {
  const CodePage cp932 = *find_code_page("932");
  ListingLine line = read_listing_line("2021/03/14  10:30    <SYMLINKD>     a [b \x83]", cp932);
  EXPECT_EQ(line.kind, LineKind::entry);
  EXPECT_EQ(line.name, "a [b \x83]");
  EXPECT_EQ(line.target, "");
  line = read_listing_line("2021/03/14  10:30    <SYMLINKD>     \x83] [C:\\\x83]]", cp932);
  EXPECT_EQ(line.name, "\x83]");
  EXPECT_EQ(line.target, "C:\\\x83]");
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

/// Every field of a line, in one text: two lines that differ in any differ in it.
std::string every_field(const ListingLine& l) {
  std::string text;
  const auto add = [&text](const auto& value) {
    using Value = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<Value, std::string_view>) {
      text += "[" + std::string(value) + "]";
    } else if constexpr (std::is_same_v<Value, std::optional<std::uint64_t>>) {
      text += value ? std::to_string(*value) : "none";
    } else if constexpr (std::is_same_v<Value, std::optional<Timestamp>>) {
      text += value ? std::to_string(value->year) + "-" + std::to_string(value->minute) : "none";
    } else {
      text += std::to_string(static_cast<long long>(value));
    }
    text += ' ';
  };
  add(l.kind), add(l.name), add(l.named_by_short_name), add(l.table_columns), add(l.mode);
  add(l.nt_columns), add(l.dos_columns), add(l.date), add(l.date_fields.first);
  add(l.date_fields.second), add(l.date_fields.third), add(l.date_fields.first_digits);
  add(l.date_fields.third_digits), add(l.date_fields.separator), add(l.time), add(l.markers);
  add(l.marker_first), add(l.size_or_kind), add(l.target), add(l.short_name);
  add(l.short_extension), add(l.has_short_extension), add(l.text), add(l.code_page);
  add(l.files), add(l.bytes), add(l.folders), add(l.told), add(l.folder), add(l.type);
  add(l.size), add(l.modified), add(l.dated_unreadably);
  return text;
}

// One ListingLine that takes line after line holds what each says and nothing
// of the line before, as a new line for each does; make_empty leaves a line
// of any bytes as a new one.
TEST(Dialects, OneLineReadLineAfterLineKeepsNothingOfTheLineBefore) {
  const struct {
    ListingKind kind;
    std::vector<std::string> lines;
  } listings[] = {
      {ListingKind::dir,
       {"SONG     MP3     4,523,008  03-14-99 10:30p Song.mp3", "",
        "03/14/2004  10:30 PM    <DIR>          x", " Directory of D:\\MUSIC",
        "        2 File(s)  9,347,328 bytes", "SONG     MP3     4,523,008  03-14-99 10:30p"}},
      {ListingKind::windows_tree,
       {"Folder PATH listing for volume MUSIC", "Volume serial number is 2C17-09E4", "D:.",
        "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80Jazz", "\xE2\x94\x82       01 - Blue.mp3",
        "\xE2\x94\x82", "    x.mp3"}},
      {ListingKind::ls,
       {"/media/cdrom:", "total 8", "-rw-r--r-- 1 u g 4523008 Mar 14  2004 01 - Blue.mp3",
        "lrwxrwxrwx 1 u g 4 Mar 14  2004 l -> 01 - Blue.mp3", "", "/media/cdrom/Jazz:"}},
  };
  const std::string empty = every_field(ListingLine());
  for (const auto& listing : listings) {
    ListingLineReader each_new(listing.kind);
    ListingLineReader one_for_all(listing.kind);
    ListingLine line;
    std::set<std::string> read;
    for (const std::string& text : listing.lines) {
      const std::string expected = every_field(each_new.read(text));
      one_for_all.read(text, CodePage(), line);
      EXPECT_EQ(every_field(line), expected) << text;
      read.insert(expected);
    }
    EXPECT_GE(read.size(), 3u);  // entries of their own, and lines that say else or nothing
    std::memset(static_cast<void*>(&line), 0xA5, sizeof line);
    make_empty(line);
    EXPECT_EQ(every_field(line), empty);
  }
}

}  // namespace
