// The records of the listings whose kinds tell each entry whole, read in
// parts as a `dir` listing is: a Folder wherever the entries' folder changes,
// `.` and `..` for the classic page only, the names decoded, the warnings of
// a tree's count and of dates that are not read, and the same records and
// warnings whatever parts the listing is cut into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "entry_rows.h"
#include "output/catalog_page.h"
#include "output/classic_page.h"
#include "output/csv_writer.h"
#include "output/page_stream.h"
#include "pipeline/record_pipeline.h"
#include "record_lines.h"
#include "records/listing_records.h"

namespace {

using Lines = std::vector<std::string>;

/// How the listing is read: from memory, or by positioned reads.
enum class Reading { from_memory, by_positioned_reads };

/// Positioned reads of `text` that yield at most 3 bytes each, as a read may.
struct ShortReads {
  const std::string& text;

  std::ptrdiff_t operator()(char* buffer, std::size_t size, std::uint64_t at, int&) const {
    if (at >= text.size()) return 0;
    const std::size_t count = std::min({size, std::size_t{3}, text.size() - at});
    text.copy(buffer, count, at);
    return static_cast<std::ptrdiff_t>(count);
  }
};

/// How list.txt, of `kind`, is read: its records as lines ("disc NAME
/// SERIAL" after "label LABEL"), then "entries N" for the entries it found,
/// and its warnings.
struct Reader {
  ListingKind kind;
  bool dot_entries = false;
  CodePage code_page = CodePage();
  std::size_t part_size = ListingRecordOptions::DEFAULT_PART_SIZE;
  Reading reading = Reading::from_memory;

  Lines records_of(const std::string& listing, Lines& warnings) const {
    ListingRecordOptions options;
    options.listing = "list.txt";
    options.disc_name = "list";
    options.code_page = code_page;
    options.kind = kind;
    options.listed_at = Timestamp{2004, 12, 1, 12, 0};
    options.dot_entries = dot_entries;
    options.part_size = part_size;
    options.warn = [&](std::string_view warning) { warnings.emplace_back(warning); };
    ListingRecords records = reading == Reading::from_memory
                                 ? ListingRecords(std::string_view(listing), options)
                                 : ListingRecords(ShortReads{listing}, listing.size(), options);
    std::string label;
    Lines lines = record_lines(records, [&label](const Record& record) {
      if (const Disc* disc = std::get_if<Disc>(&record)) label = disc->label;
    });
    lines.insert(lines.begin(), "label " + label);
    EXPECT_FALSE(records.failed());
    lines.push_back("entries " + std::to_string(records.entries_found()));
    return lines;
  }

  Lines records_of(const std::string& listing) const {
    Lines warnings;
    Lines lines = records_of(listing, warnings);
    EXPECT_EQ(warnings, Lines{}) << listing;
    return lines;
  }
};

TEST(ToldParts, AFolderRecordWhereverTheEntriesFolderChanges) {
  // find's order goes back to a folder after a subfolder's entries.
  EXPECT_EQ(
      Reader{ListingKind::paths}.records_of("/cd\n/cd/Jazz\n/cd/Jazz/a.mp3\n/cd/b.mp3\x1a/cd/c\n"),
      (Lines{"label ", "disc list ", "folder /", "entry cd 1 -  ", "folder /cd", "entry Jazz 1 -  ",
             "folder /cd/Jazz", "entry a.mp3 0 -  ", "folder /cd", "entry b.mp3 0 -  ", "end",
             "entries 4"}));
}

TEST(ToldParts, DotEntriesAreRecordsForTheClassicPageOnly) {
  const std::string listing =
      "./x:\ntotal 0\ndrwxr-xr-x 2 u g 1 Mar 14  2004 .\n"
      "drwxr-xr-x 2 u g 1 Mar 14  2004 ..\n";
  // Either way they are entries of the listing.
  const Reader without_dots{ListingKind::ls}, with_dots{ListingKind::ls, true};
  EXPECT_EQ(without_dots.records_of(listing), (Lines{"label ", "disc list ", "end", "entries 2"}));
  EXPECT_EQ(with_dots.records_of(listing),
            (Lines{"label ", "disc list ", "folder ./x", "entry . 1 -   2004 3 14 0 0",
                   "entry .. 1 -   2004 3 14 0 0", "end", "entries 2"}));
}

TEST(ToldParts, ATreesVolumeAndNamesInItsCodePage) {
  // tree /f as cmd saves it in code page 437: é is 0x82, the columns B3, C3 C4.
  const std::string tree =
      "Folder PATH listing for volume MUSIC\r\nVolume serial number is 2C17-09E4\r\nD:.\r\n"
      "\xC3\xC4\xC4\xC4"
      "Caf\x82\r\n\xB3       a.mp3\r\n";
  EXPECT_EQ(Reader{ListingKind::windows_tree}.records_of(tree),
            (Lines{"label MUSIC", "disc MUSIC 2C17-09E4", "folder D:\\", "entry Caf\xC3\xA9 1 -  ",
                   "folder D:\\Caf\xC3\xA9", "entry a.mp3 0 -  ", "end", "entries 2"}));
  // Where a code page is named, it holds: 0x86 is an a with a ring in 437, a c
  // with an acute in 852.
  const Reader in_852{ListingKind::bare, false, *find_code_page("852")};
  EXPECT_EQ(
      in_852.records_of("\x86.mp3\n"),
      (Lines{"label ", "disc list ", "folder ", "entry \xC4\x87.mp3 0 -  ", "end", "entries 1"}));
  // A Linux listing is UTF-8.
  EXPECT_EQ(
      Reader{ListingKind::paths}.records_of("./\xC3\xA9.mp3\n"),
      (Lines{"label ", "disc list ", "folder .", "entry \xC3\xA9.mp3 0 -  ", "end", "entries 1"}));
}

TEST(ToldParts, ATreesCountAndUnreadDatesAreWarnedOfOnce) {
  // A tree's count fits what was read as tree 1 counts (its folders under the
  // listing's own) and as tree 2 does (that one too), an empty folder drawn
  // as a file is drawn; else it is warned of.
  const std::string one_folder = ".\n|-- a\n|   `-- b.mp3\n`-- c.mp3\n\n";
  const std::string empty_folder = ".\n|-- a\n|   `-- b\n`-- c.mp3\n\n";
  const struct {
    std::string tree;
    Lines warnings;
  } counts[] = {
      {one_folder + "1 directory, 2 files\n", {}},
      {one_folder + "2 directories, 2 files\n", {}},
      {empty_folder + "2 directories, 1 file\n", {}},
      {empty_folder + "3 directories, 1 file\n", {}},
      {empty_folder + "1 directory, 2 files\n", {}},
      {".\n`-- c.mp3\n\n0 directories, 1 file\n", {}},
      {one_folder + "3 directories, 2 files\n",
       {"the listing counts 3 folders and 2 files; 1 folder and 2 files were read"}},
      {one_folder + "0 directories, 3 files\n",
       {"the listing counts 0 folders and 3 files; 1 folder and 2 files were read"}},
      {empty_folder + "4 directories, 1 file\n",
       {"the listing counts 4 folders and 1 file; 1 folder and 2 files were read"}},
      {empty_folder + "1 directory, 1 file\n",
       {"the listing counts 1 folder and 1 file; 1 folder and 2 files were read"}},
  };
  Lines warnings;
  for (const auto& count : counts) {
    warnings.clear();
    Reader{ListingKind::linux_tree}.records_of(count.tree, warnings);
    EXPECT_EQ(warnings, count.warnings) << count.tree;
  }
  warnings.clear();
  Reader{ListingKind::ls}.records_of(
      "-rw-r--r-- 1 u g 1 mars 14  2004 a\n-rw-r--r-- 1 u g 1 avril 2  2004 b\n", warnings);
  EXPECT_EQ(warnings, Lines{"the listing's dates are written with month names that are not read; "
                            "its entries have no modified value"});
}

// What runs across a cut: the folders that later paths show (CR, CR LF and
// LF line ends, a Ctrl-Z); a tree's heading and its open folders, drawn in
// ASCII and in code page 437; a Linux tree's last entry, whose type the next
// line tells, past blank lines and its count, and a count that entries
// follow; ls's headings and its dates that are not read, in several parts.
const std::pair<ListingKind, std::string> LISTINGS[] = {
    {ListingKind::paths,
     "D:\\Late\r\nD:\\Early\\a.mp3\r\nD:\\Early\\b\r\r\nD:\\Late\\Caf\x82.mp3\rD:\\Early\\c\n"
     "D:\\Early\\b\\d.mp3\n\x1a"
     "D:\\After\\x.mp3\n"},
    {ListingKind::bare, "a.mp3\r\n\r\n  \r\nb\nc.txt\r"},
    {ListingKind::windows_tree,
     "Folder PATH listing for volume MUSIC\r\nVolume serial number is 2C17-09E4\r\nD:.\r\n"
     "    top.mp3\r\n+---Jazz\r\n|   |   a.mp3\r\n|   |\r\n|   \\---Live\r\n|           b.mp3\r\n"
     "\\---Rock\r\n        c.mp3\r\n"},
    {ListingKind::windows_tree,
     "Folder PATH listing for volume MUSIC\r\nVolume serial number is 2C17-09E4\r\nD:.\r\n"
     "\xB3   top.mp3\r\n\xB3\r\n\xC3\xC4\xC4\xC4"
     "Caf\x82\r\n\xB3   \xB3   a.mp3\r\n\xB3   \xB3\r\n\xB3   \xC0\xC4\xC4\xC4Live\r\n"
     "\xB3           b.mp3\r\n\xC0\xC4\xC4\xC4Rock\r\n        c.mp3\r\n\r\n"},
    {ListingKind::linux_tree,
     "/cd\n\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 Jazz\n\xE2\x94\x82   \xE2\x94\x94\xE2\x94\x80"
     "\xE2\x94\x80 a.mp3\n\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 Rock\n\n\n"
     "3 directories, 1 file\n`-- late\n|-- [ 4523008]  b.mp3\n`-- empty\n\n"},
    {ListingKind::ls,
     "/cd:\ntotal 8\ndrwxr-xr-x 2 u g 4096 Mar 14  2004 Jazz\n"
     "-rw-r--r-- 1 u g 12 mars 14  2004 old.mp3\n\n/cd/Jazz:\ntotal 4\n"
     "drwxr-xr-x 2 u g 4096 Mar 14  2004 .\n"
     "lrwxrwxrwx 1 u g 5 Mar 14 10:30 link -> ../x\n-rw-r--r-- 1 u g 7 avril 2  2004 a.mp3\n"
     "\n/cd/Jazz/Live:\n-rw-r--r-- 1 u g 9 2004-03-14 10:30 b.mp3\n"},
};

TEST(ToldParts, EveryCutIntoPartsGivesTheRecordsOfTheListingReadWhole) {
  for (const auto& [kind, listing] : LISTINGS) {
    for (const bool dots : {false, true}) {
      Lines whole_warnings;
      const Reader whole_reader{kind, dots};
      const Lines whole = whole_reader.records_of(listing, whole_warnings);
      ASSERT_GT(whole.size(), 4u) << listing;
      for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
        for (std::size_t part_size = 1; part_size <= listing.size(); ++part_size) {
          Lines warnings;
          const Reader parts{kind, dots, CodePage(), part_size, reading};
          EXPECT_EQ(parts.records_of(listing, warnings), whole)
              << listing << " in parts of " << part_size;
          EXPECT_EQ(warnings, whole_warnings) << listing << " in parts of " << part_size;
        }
      }
    }
  }
}

/// A writer of rows that hands `writer` each record on its own, an entry's
/// row made as it is taken, as for a source that yields them one at a time:
/// no row is made on the helper threads.
template <typename Writer>
struct OneAtATime {
  static constexpr EntryFields ENTRY_FIELDS = EntryFields::whole;

  struct Rows {
    std::size_t longest_row(const Entry&) const { return 0; }
    char* write_row(const Entry&, char* out) const { return out; }
  };

  explicit OneAtATime(Writer& writer) : writer(writer), feed(writer) {}

  void begin() { writer.begin(); }
  void write(const Disc& disc) { feed(disc); }
  void write(const Folder& folder) { feed(folder); }
  void write(const DiscEnd& end) { feed(end); }
  void end() { writer.end(); }
  Rows rows(const Folder&) const { return {}; }
  void write_rows(std::string_view, const Entry* entries, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) feed(entries[i]);
  }

  Writer& writer;
  RecordFeed<Writer> feed;
};

/// How the pipeline writes a listing: in parts of `part_size`, its rows made
/// on the helper threads or each record written one at a time, perhaps of
/// the entries' names only, the listing read from memory or by positioned reads.
struct Writing {
  std::size_t part_size;
  bool through_rows;
  bool names_only;
  Reading reading = Reading::from_memory;
};

/// What `Writer` writes of the listing, all its entries with `.` and `..`,
/// as `how` tells, then its warnings, each on a line of its own.
template <typename Writer, typename... WriterOptions>
std::string written(ListingKind kind, const std::string& listing, Writing how,
                    WriterOptions... writer_options) {
  std::string file;
  PageStream page(
      [&file](std::string_view block) {
        file.append(block);
        return true;
      },
      64);
  Writer writer(page, writer_options...);
  ListingRecordOptions options;
  options.listing = "list.txt";
  options.disc_name = "list";
  options.kind = kind;
  options.dot_entries = true;
  options.entry_fields = how.names_only ? EntryFields::names : EntryFields::whole;
  options.part_size = how.part_size;
  options.listed_at = Timestamp{2004, 12, 1, 12, 0};
  std::string warnings;
  options.warn = [&warnings](std::string_view warning) { (warnings += '\n') += warning; };
  ListingRecords records = how.reading == Reading::from_memory
                               ? ListingRecords(std::string_view(listing), options)
                               : ListingRecords(ShortReads{listing}, listing.size(), options);
  writer.begin();
  if (how.through_rows) {
    write_listing_parts(records, writer, page);
  } else {
    OneAtATime<Writer> one_at_a_time(writer);
    write_listing_parts(records, one_at_a_time, page);
  }
  writer.end();
  EXPECT_TRUE(page.flush());
  EXPECT_FALSE(records.failed());
  return file + warnings;
}

TEST(ToldParts, ThePipelineWritesWhatTheRecordsOneAtATimeWrite) {
  for (const auto& [kind, listing] : LISTINGS) {
    const Writing whole{1000, false, false};
    const std::string csv = written<CsvWriter>(kind, listing, whole);
    const std::string catalog =
        written<CatalogWriter>(kind, listing, whole, std::optional<std::string>(), 1);
    for (const std::size_t part_size : {1, 2, 5, 16, 1000}) {
      EXPECT_EQ(written<CsvWriter>(kind, listing, Writing{part_size, true, false}), csv)
          << listing << " in parts of " << part_size;
      EXPECT_EQ(written<CatalogWriter>(kind, listing, Writing{part_size, true, false},
                                       std::optional<std::string>(), 1),
                catalog)
          << listing << " in parts of " << part_size;
    }
  }
}

// Of the names only, a tree's columns past its heading, and any line of full
// paths or bare names, are read once, each part finding its bounds and a
// Ctrl-Z as it is read: the page and its warnings are those of all the
// records, however the listing is cut and read. Besides the listings above:
// a Ctrl-Z in a tree, one before the first part's end, a tree whose heading
// ends on its last line, a listing of no entries, ls and a Linux tree whose
// warnings come from the types and dates of their entries, and ls lines that
// are headings after a blank line (LF, CR LF or CR) and entries after any other.
const std::pair<ListingKind, std::string> NAMES_ONLY_LISTINGS[] = {
    {ListingKind::windows_tree,
     "Folder PATH listing for volume MUSIC\r\nVolume serial number is 2C17-09E4\r\nD:.\r\n"
     "    a.mp3\r\n+---Jazz\r\n|       b.mp3\r\n\x1a\\---Rock\r\n        c.mp3\r\n"},
    {ListingKind::paths, "D:\\a.mp3\x1a\nD:\\b.mp3\n"},
    {ListingKind::windows_tree, "Folder PATH listing for volume MUSIC\r\n\r\n\r\nD:."},
    {ListingKind::bare, "\r\n  \r\n\r\n"},
    {ListingKind::ls,
     "-rw-r--r-- 1 u g 1 mars 14  2004 a\n\nx:\n-rw-r--r-- 1 u g 1 Mar 14  2004 b:\n"},
    {ListingKind::ls,
     "x:\r\n-rw-r--r-- Mar 14  2004 a:\r\n  \r\n-rw-r--r-- Mar 14  2004 h:\r"
     "-rw-r--r-- Mar 14  2004 b:\r\r-rw-r--r-- Mar 14  2004 h:\n-rw-r--r-- Mar 14  2004 c:\n"},
    {ListingKind::linux_tree, ".\n|-- a\n|   `-- b.mp3\n`-- c\n\n2 directories, 1 file\n"},
};

TEST(ToldParts, TheClassicPageOfTheNamesOnlyIsThatOfAllTheRecords) {
  std::vector<std::pair<ListingKind, std::string>> listings(std::begin(LISTINGS),
                                                            std::end(LISTINGS));
  listings.insert(listings.end(), std::begin(NAMES_ONLY_LISTINGS), std::end(NAMES_ONLY_LISTINGS));
  for (const auto& [kind, listing] : listings) {
    const std::string classic =
        written<ClassicPage>(kind, listing, Writing{1000, false, false}, "MP3s");
    for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
      for (std::size_t part_size = 1; part_size <= listing.size() + 1; ++part_size) {
        EXPECT_EQ(
            written<ClassicPage>(kind, listing, Writing{part_size, true, true, reading}, "MP3s"),
            classic)
            << listing << " in parts of " << part_size;
      }
    }
  }
}

}  // namespace

// A part that is read once fails the records as it is read, with the read's
// errno value, after the records of the parts before it: as a `dir` listing
// whose reading fails after its survey.
TEST(ToldParts, ANamesOnlyPartWhoseReadFailsFailsTheRecords) {
  std::string listing;
  for (int i = 0; i < 50; ++i) listing += "D:\\" + std::to_string(i) + ".mp3\r\n";
  ListingRecordOptions options;
  options.kind = ListingKind::paths;
  options.entry_fields = EntryFields::names;
  options.part_size = 64;
  options.warn = [](std::string_view) {};
  const auto failing_past_300 = [&listing](char* buffer, std::size_t size, std::uint64_t at,
                                           int& error) -> std::ptrdiff_t {
    if (at + size > 300) {
      error = EIO;
      return -1;
    }
    const std::size_t count = std::min<std::size_t>(size, listing.size() - at);
    listing.copy(buffer, count, at);
    return static_cast<std::ptrdiff_t>(count);
  };
  ListingRecords records(failing_past_300, listing.size(), options);
  ASSERT_FALSE(records.failed());
  const Lines taken = record_lines(records);
  EXPECT_TRUE(records.failed());
  EXPECT_EQ(records.error(), EIO);
  ASSERT_GT(taken.size(), 4u);
  EXPECT_EQ(taken[2], "entry 0.mp3 0 -  ");
  EXPECT_LT(taken.size(), 30u);
}

// A folder's path is read back from the line that names it, where a path on
// a line meets its hash: a read that fails there fails the records too, with
// the read's errno value, rather than taking the folder for a file.
TEST(ToldParts, AFolderWhoseLineCannotBeReadBackFailsTheRecords) {
  const std::string listing = "D:\\Jazz\r\nD:\\Jazz\\01 - Blue.mp3\r\n";
  ListingRecordOptions options;
  options.kind = ListingKind::paths;
  options.warn = [](std::string_view) {};
  const auto failing_past_the_first_line =
      [&listing](char* buffer, std::size_t size, std::uint64_t at, int& error) -> std::ptrdiff_t {
    if (at != 0) {
      error = EIO;
      return -1;
    }
    const std::size_t count = std::min<std::size_t>(size, listing.size());
    listing.copy(buffer, count, 0);
    return static_cast<std::ptrdiff_t>(count);
  };
  ListingRecords records(failing_past_the_first_line, listing.size(), options);
  ASSERT_FALSE(records.failed());
  record_lines(records);
  EXPECT_TRUE(records.failed());
  EXPECT_EQ(records.error(), EIO);
}

// The lines that tell folders are read back in blocks of the listing: one
// that a block cuts, and one longer than a block, are read whole all the same.
TEST(ToldParts, FoldersOfLongNamesAreToldByTheirLinesReadBackWhole) {
  std::vector<std::string> names;
  for (const std::size_t size : {3000u, 3000u, 3000u, 20000u, 5u}) {
    names.emplace_back(size, static_cast<char>('a' + names.size()));
  }
  std::string listing;
  for (const std::string& name : names) listing += "D:\\" + name + "\r\n";
  for (const std::string& name : names) listing += "D:\\" + name + "\\x.mp3\r\n";
  for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
    Reader reader{ListingKind::paths};
    reader.reading = reading;
    const Lines lines = reader.records_of(listing);
    for (const std::string& name : names) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "entry " + name + " 1 -  "), 1)
          << name.size() << (reading == Reading::from_memory ? " from memory" : "");
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "folder D:\\" + name), 1) << name.size();
    }
  }
}
