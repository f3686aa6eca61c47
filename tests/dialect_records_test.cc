// The records of the listings whose kinds tell each entry whole: a Folder
// wherever the entries' folder changes, `.` and `..` for the classic page
// only, the names decoded, and the warnings of a tree's count and of dates
// that are not read.
#include "records/dialect_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing_text.h"
#include "memory_source.h"
#include "records/record_fields.h"

namespace {

/// The options of the records of list.txt, its warnings into `warnings`.
DialectRecordOptions options_for(std::vector<std::string>& warnings, bool dot_entries = false,
                                 CodePage code_page = CodePage()) {
  DialectRecordOptions options;
  options.listing = "list.txt";
  options.disc_name = "list";
  options.code_page = code_page;
  options.listed_at = Timestamp{2004, 12, 1, 12, 0};
  options.dot_entries = dot_entries;
  options.warn = [&](std::string_view warning) { warnings.emplace_back(warning); };
  return options;
}

/// The records as lines: "disc NAME LABEL SERIAL", "folder PATH", "NAME TYPE",
/// "end".
std::vector<std::string> lines_of(DialectRecords& records) {
  std::vector<std::string> lines;
  while (const std::optional<Record> record = records.next()) {
    if (const Disc* disc = std::get_if<Disc>(&*record)) {
      lines.push_back("disc " + std::string(disc->name) + " " + std::string(disc->label) + " " +
                      std::string(disc->serial));
    } else if (const Folder* folder = std::get_if<Folder>(&*record)) {
      lines.push_back("folder " + std::string(folder->path));
    } else if (const Entry* entry = std::get_if<Entry>(&*record)) {
      lines.push_back(
          std::string(entry->name) + " " +
          std::string(entry->type == EntryType::unknown ? "?" : entry_type_name(entry->type)));
    } else {
      lines.push_back("end");
    }
  }
  return lines;
}

/// The records of `listing`, held whole, as lines; the warnings in `warnings`.
std::vector<std::string> records_of(ListingKind kind, std::string_view listing,
                                    std::vector<std::string>& warnings, bool dot_entries = false,
                                    CodePage code_page = CodePage()) {
  DialectRecords records(kind, listing, options_for(warnings, dot_entries, code_page));
  return lines_of(records);
}

using Lines = std::vector<std::string>;

TEST(DialectRecords, AFolderRecordWhereverTheEntriesFolderChanges) {
  std::vector<std::string> warnings;
  // find's order goes back to a folder after a subfolder's entries.
  EXPECT_EQ(records_of(ListingKind::paths, "/cd\n/cd/Jazz\n/cd/Jazz/a.mp3\n/cd/b.mp3\x1a/cd/c\n",
                       warnings),
            (Lines{"disc list  ", "folder /", "cd folder", "folder /cd", "Jazz folder",
                   "folder /cd/Jazz", "a.mp3 file", "folder /cd", "b.mp3 file", "end"}));
  EXPECT_EQ(warnings, Lines{});
}

TEST(DialectRecords, PathsSurveyedFromASecondReadingGiveTheRecordsOfTheListingHeldWhole) {
  // A folder's own line chunks ahead of the path that shows it is one; line
  // ends and a Ctrl-Z across the chunks; a name in code page 437.
  const std::string listings[] = {
      "/cd\n/cd/Jazz\n/cd/Jazz/a.mp3\n/cd/b.mp3\x1a/cd/c\n",
      "D:\\Late\r\nD:\\Early\\a.mp3\r\nD:\\Early\\b\r\r\nD:\\Late\\Caf\x82.mp3\r",
      "\\\\server\\share\\x\n\n\\\\server\\share\\x\\y.mp3",
  };
  for (const std::string& listing : listings) {
    std::vector<std::string> warnings;
    const std::vector<std::string> held_whole = records_of(ListingKind::paths, listing, warnings);
    for (const std::size_t chunk_size : {1, 3, 7, 4096}) {
      const ListingSource survey_source = MemorySource{listing};
      const ListingSource source = MemorySource{listing};
      SourceLines survey_lines(survey_source, chunk_size);
      SourceLines lines(source, chunk_size);
      DialectRecords records(
          ListingKind::paths, [&] { return survey_lines.next(); }, [&] { return lines.next(); },
          options_for(warnings));
      EXPECT_EQ(lines_of(records), held_whole) << listing << " in chunks of " << chunk_size;
    }
    EXPECT_EQ(warnings, Lines{});
  }
}

TEST(DialectRecords, DotEntriesAreRecordsForTheClassicPageOnly) {
  const std::string listing =
      "./x:\ntotal 0\ndrwxr-xr-x 2 u g 1 Mar 14  2004 .\n"
      "drwxr-xr-x 2 u g 1 Mar 14  2004 ..\n";
  std::vector<std::string> warnings;
  EXPECT_EQ(records_of(ListingKind::ls, listing, warnings), (Lines{"disc list  ", "end"}));
  EXPECT_EQ(records_of(ListingKind::ls, listing, warnings, true),
            (Lines{"disc list  ", "folder ./x", ". folder", ".. folder", "end"}));
}

TEST(DialectRecords, ATreesVolumeAndNamesInItsCodePage) {
  // tree /f as cmd saves it in code page 437: é is 0x82, the columns B3, C3 C4.
  const std::string tree =
      "Folder PATH listing for volume MUSIC\r\nVolume serial number is 2C17-09E4\r\nD:.\r\n"
      "\xC3\xC4\xC4\xC4"
      "Caf\x82\r\n\xB3       a.mp3\r\n";
  std::vector<std::string> warnings;
  EXPECT_EQ(records_of(ListingKind::windows_tree, tree, warnings),
            (Lines{"disc MUSIC MUSIC 2C17-09E4", "folder D:\\", "Caf\xC3\xA9 folder",
                   "folder D:\\Caf\xC3\xA9", "a.mp3 file", "end"}));
  // Where a code page is named, it holds: 0x86 is an a with a ring in 437, a c
  // with an acute in 852.
  EXPECT_EQ(records_of(ListingKind::bare, "\x86.mp3\n", warnings, false, *find_code_page("852")),
            (Lines{"disc list  ", "folder ", "\xC4\x87.mp3 file", "end"}));
  // A Linux listing is UTF-8.
  EXPECT_EQ(records_of(ListingKind::paths, "./\xC3\xA9.mp3\n", warnings),
            (Lines{"disc list  ", "folder .", "\xC3\xA9.mp3 file", "end"}));
}

TEST(DialectRecords, ATreesCountAndUnreadDatesAreWarnedOfOnce) {
  std::vector<std::string> warnings;
  records_of(ListingKind::linux_tree,
             ".\n|-- a\n|   `-- b.mp3\n`-- c.mp3\n\n2 directories, 2 files\n", warnings);
  EXPECT_EQ(warnings,
            Lines{"the listing counts 2 folders and 2 files; 1 folder and 2 files were read"});
  warnings.clear();
  records_of(ListingKind::linux_tree, ".\n`-- c.mp3\n\n0 directories, 1 file\n", warnings);
  EXPECT_EQ(warnings, Lines{});
  records_of(ListingKind::ls,
             "-rw-r--r-- 1 u g 1 mars 14  2004 a\n-rw-r--r-- 1 u g 1 avril 2  2004 b\n", warnings);
  EXPECT_EQ(warnings, Lines{"the listing's dates are written with month names that are not read; "
                            "its entries have no modified value"});
}

}  // namespace
