#include "records/listing_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "record_lines.h"

namespace {

/// How the records are read: from the listing's text in memory, or by
/// positioned reads of a few bytes at a time, as a listing file on a disk
/// (or the temporary copy of any other listing) is read.
enum class Reading { from_memory, by_positioned_reads };

/// Positioned reads of `text` that yield at most 5 bytes each, as a read
/// may; failing with EIO from `fail_from` on once `failing` is set.
struct ShortReads {
  const std::string& text;
  const bool* failing = nullptr;
  std::size_t fail_from = 0;

  std::ptrdiff_t operator()(char* buffer, std::size_t size, std::uint64_t at, int& error) const {
    if (failing && *failing && at + size > fail_from) {
      error = EIO;
      return -1;
    }
    if (at >= text.size()) return 0;
    const std::size_t count = std::min({size, std::size_t{5}, text.size() - at});
    text.copy(buffer, count, at);
    return static_cast<std::ptrdiff_t>(count);
  }
};

ListingRecords read_records(const std::string& listing, const ListingRecordOptions& options,
                            Reading reading) {
  if (reading == Reading::from_memory) return ListingRecords(std::string_view(listing), options);
  return ListingRecords(ShortReads{listing}, listing.size(), options);
}

/// The records of `listing` read in parts of `part_size`, one line of text
/// each, and the warnings.
std::vector<std::string> records_of(const std::string& listing,
                                    std::vector<std::string>* warnings = nullptr,
                                    std::size_t part_size = ListingRecordOptions::DEFAULT_PART_SIZE,
                                    Reading reading = Reading::by_positioned_reads) {
  ListingRecordOptions options;
  options.listing = "cd.txt";
  options.disc_name = "cd";
  options.part_size = part_size;
  options.warn = [&](std::string_view warning) {
    if (warnings) warnings->emplace_back(warning);
  };
  ListingRecords records = read_records(listing, options, reading);
  std::vector<std::string> lines = record_lines(records);
  EXPECT_FALSE(records.failed());
  return lines;
}

const std::string LISTING =
    "\r\n Volume in drive D is MP3_CD\r\n Volume Serial Number is 3F21-0A1C\r\n"
    " Directory of D:\\\r\n\r\n"
    "ARTISTS        <DIR>        07-04-99  8:12p Artists\r\n"
    "PLAYLI~1 M3U         1,024  07-04-99  8:15p Playlist.m3u\r\n"
    "         1 file(s)          1,024 bytes\r\n\r\n Directory of D:\\ARTISTS\r\n\r\n"
    ".              <DIR>        07-04-99  8:12p .\r\n"
    "..             <DIR>        07-04-99  8:12p ..\r"
    "01-MID~1 MP3     4,523,008  06-30-99 10:30p 01 - Midnight & Rain.mp3\n"
    "03/14/2004  10:30 PM    <JUNCTION>     Archiv [D:\\Alt\\Archiv]\r\n"
    "         2 file(s)      4,523,008 bytes\r\n\r\n     Total files listed:\r\n"
    "03/14/2004  10:30 PM         9 after the end.mp3\r\n";

TEST(ListingRecords, ReadsTheSameRecordsFromMemoryAndByPositionedReads) {
  const std::vector<std::string> expected = {
      "disc MP3_CD 3F21-0A1C",
      "folder D:\\",
      "entry Artists 1 - ARTISTS  1999 7 4 20 12",
      "entry Playlist.m3u 0 1024 PLAYLI~1.M3U  1999 7 4 20 15",
      "folder D:\\Artists",
      "entry 01 - Midnight & Rain.mp3 0 4523008 01-MID~1.MP3  1999 6 30 22 30",
      "entry Archiv 2 -  D:\\Alt\\Archiv 2004 3 14 22 30",
      "end"};
  for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
    std::vector<std::string> warnings;
    EXPECT_EQ(records_of(LISTING, &warnings, ListingRecordOptions::DEFAULT_PART_SIZE, reading),
              expected);
    EXPECT_EQ(warnings, (std::vector<std::string>{"D:\\Artists: the listing counts 2 files of "
                                                  "4,523,008 bytes; 1 file of 4,523,008 bytes "
                                                  "were read"}));
  }
}

// A listing read in parts as small as one line: a folder's heading, its
// entries and its summary in parts of their own; a long name told in one
// part for a heading in another; entries ahead of the first heading, one
// with no valid date; the end marker, and a Ctrl-Z, after a part's start.
TEST(ListingRecords, ReadsTheSameRecordsInPartsOfEverySizeFromSourceOrMemory) {
  const std::size_t second_folder = LISTING.find(" Directory of D:\\ARTISTS");
  const std::string listing =
      "03/14/2004  10:30 PM         9 ahead.mp3\r\n\r\n"
      "13/14/2004  10:30 PM         9 ahead too.mp3\r\n\r\n" +
      LISTING.substr(0, second_folder) +
      " Directory of D:\\EXTRA\r\n\r\n"
      "FIRST~1  MP3         1,000  03-14-99 10:30p First.mp3\r\n\r\n"
      "         1 file(s)          1,000 bytes\r\n\r\n" +
      LISTING.substr(second_folder);
  std::vector<std::string> expected_warnings;
  const std::vector<std::string> expected = records_of(listing, &expected_warnings);
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(expected[1], "folder ");
  EXPECT_EQ(expected[3], "entry ahead too.mp3 0 9  ");
  EXPECT_EQ(expected[7], "folder D:\\EXTRA");
  EXPECT_EQ(expected[8], "entry First.mp3 0 1000 FIRST~1.MP3  1999 3 14 22 30");
  EXPECT_EQ(expected[9], "folder D:\\Artists");
  EXPECT_EQ(expected_warnings,
            (std::vector<std::string>{
                "ahead too.mp3: 13/14/2004 10:30 PM is no valid date and time; it has no "
                "modified value",
                "D:\\Artists: the listing counts 2 files of 4,523,008 bytes; 1 file of 4,523,008 "
                "bytes were read"}));
  for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
    for (const std::size_t part_size : {1, 2, 16, 100, 4096}) {
      std::vector<std::string> warnings;
      EXPECT_EQ(records_of(listing, &warnings, part_size, reading), expected)
          << part_size << " " << static_cast<int>(reading);
      EXPECT_EQ(warnings, expected_warnings) << part_size << " " << static_cast<int>(reading);
    }
  }
  // What follows a Ctrl-Z is not read: the listing ends there.
  const std::string ended = listing.substr(0, 120) + "\x1a" + listing.substr(120);
  for (const std::size_t part_size : {1, 64, 4096}) {
    for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
      EXPECT_EQ(records_of(ended, nullptr, part_size, reading),
                records_of(listing.substr(0, 120), nullptr, part_size, reading))
          << part_size;
    }
  }
}

// The volume line, the serial number and the summary line that tells the
// code page come after headings and entries whose dates tell the order, in
// a part of their own or in one with others, after the first part: each is
// still found, however the parts cut the listing; a second volume line does
// not count.
TEST(ListingRecords, FindsTheVolumeSerialAndCodePageAfterTheFirstFolders) {
  const std::string folders =
      " Ordner D:\\\r\n\r\n"
      "03/14/2004  10:30 PM         9 a.mp3\r\n\r\n"
      "             1 Datei(en)        9 Bytes\r\n\r\n"
      " Ordner D:\\B\r\n\r\n"
      "03/15/2004  10:30 PM         9 \x83\x41.mp3\r\n\r\n"
      "             1 \x8C\xC2\x82\xCC\x83t\x83@\x83"
      "C\x83\x8B          9 bytes\r\n\r\n";
  const std::string volume =
      " Volume in drive D is LATE\r\n"
      " Volume Serial Number is 1234-ABCD\r\n\r\n"
      " Ordner D:\\C\r\n\r\n"
      " Volume in drive D is LATER\r\n"
      " Volume Serial Number is 5678-ABCD\r\n\r\n";
  const std::string last = "03/16/2004  10:30 PM         9 c.mp3\r\n";
  // With no volume line, the Japanese summary tells the code page.
  const std::string without_volume = folders + " Ordner D:\\C\r\n\r\n" + last;
  const std::vector<std::string> expected = {"disc LATE 1234-ABCD",
                                             "folder D:\\",
                                             "entry a.mp3 0 9   2004 3 14 22 30",
                                             "folder D:\\B",
                                             "entry \xC3\xA2"
                                             "A.mp3 0 9   2004 3 15 22 30",
                                             "folder D:\\C",
                                             "entry c.mp3 0 9   2004 3 16 22 30",
                                             "end"};
  std::vector<std::string> expected_without_volume = expected;
  expected_without_volume[0] = "disc cd ";
  expected_without_volume[4] = "entry \xE3\x82\xA2.mp3 0 9   2004 3 15 22 30";
  for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
    for (std::size_t part_size = 1; part_size < 400; part_size += part_size < 16 ? 1 : 9) {
      EXPECT_EQ(records_of(folders + volume + last, nullptr, part_size, reading), expected)
          << part_size << " " << static_cast<int>(reading);
      EXPECT_EQ(records_of(without_volume, nullptr, part_size, reading), expected_without_volume)
          << part_size << " " << static_cast<int>(reading);
    }
  }
}

// A PowerShell table cut across parts at any line, the parts after its column
// header, its dash line and its rows reading on by the table's columns.
TEST(ListingRecords, ReadsATableThatRunsAcrossParts) {
  const std::string listing =
      "\r\n    Directory: C:\\Music\r\n\r\n\r\n"
      "Mode                 LastWriteTime         Length Name\r\n"
      "----                 -------------         ------ ----\r\n"
      "d-----        14.03.2004     22:30                10:30p Live\r\n"
      "-a----        14.03.2004     22:30        4523008 01 - 9:05a.mp3\r\n"
      "-a----        15.03.2004     08:00            512 listed:no end.txt\r\n"
      "\r\n"
      "31.12.2004  22:30             9 after the table.mp3\r\n";
  const std::vector<std::string> expected = {"disc cd ",
                                             "folder C:\\Music",
                                             "entry 10:30p Live 1 -   2004 3 14 22 30",
                                             "entry 01 - 9:05a.mp3 0 4523008   2004 3 14 22 30",
                                             "entry listed:no end.txt 0 512   2004 3 15 8 0",
                                             "entry after the table.mp3 0 9   2004 12 31 22 30",
                                             "end"};
  for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
    for (std::size_t part_size = 1; part_size <= listing.size(); part_size += 7) {
      EXPECT_EQ(records_of(listing, nullptr, part_size, reading), expected) << part_size;
    }
  }
}

// A table whose dates rule out the order that the listing's first date
// stands for (07-04-99 is month first where both fit): cut across parts at
// any line, its rows are read by its columns before they tell the order, so
// every date is read day first.
TEST(ListingRecords, TheDatesOfATableAcrossPartsTellTheOrder) {
  const std::string listing =
      "\r\n Directory of D:\\\r\n\r\n"
      "ARTISTS      <DIR>        07-04-99  8:12p Artists\r\n"
      "PLAYLI~1 M3U         1,024  07-04-99  8:15p Playlist.m3u\r\n"
      "\r\n    Directory: D:\\Music\r\n\r\n\r\n"
      "Mode                 LastWriteTime         Length Name\r\n"
      "----                 -------------         ------ ----\r\n"
      "d-----        10.03.2021     22:30                Live\r\n"
      "-a----        13.03.2021     07:12       12582912 Softly.mp3\r\n"
      "-a----        13.03.2021     07:10            731 playlist.m3u\r\n";
  const std::vector<std::string> expected = {
      "disc cd ",
      "folder D:\\",
      "entry Artists 1 - ARTISTS  1999 4 7 20 12",
      "entry Playlist.m3u 0 1024 PLAYLI~1.M3U  1999 4 7 20 15",
      "folder D:\\Music",
      "entry Live 1 -   2021 3 10 22 30",
      "entry Softly.mp3 0 12582912   2021 3 13 7 12",
      "entry playlist.m3u 0 731   2021 3 13 7 10",
      "end"};
  EXPECT_EQ(records_of(listing), expected);
  for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
    for (std::size_t part_size = 1; part_size <= listing.size(); part_size += 5) {
      EXPECT_EQ(records_of(listing, nullptr, part_size, reading), expected) << part_size;
    }
  }
}

// A read that fails, in the survey or in the reading of the records after it,
// fails the records with its errno value: nothing is written of a listing
// whose survey failed, and only the records of the parts before the failing
// one are taken of one whose reading failed after.
TEST(ListingRecords, APositionedReadThatFailsFailsTheRecords) {
  ListingRecordOptions options;
  options.part_size = 64;
  options.warn = [](std::string_view) {};
  bool failing = true;
  ListingRecords surveyed(ShortReads{LISTING, &failing, 200}, LISTING.size(), options);
  EXPECT_TRUE(surveyed.failed());
  EXPECT_EQ(surveyed.error(), EIO);
  EXPECT_EQ(record_lines(surveyed), std::vector<std::string>{});

  failing = false;
  ListingRecords whole(ShortReads{LISTING, &failing, 200}, LISTING.size(), options);
  const std::vector<std::string> all = record_lines(whole);
  ListingRecords read(ShortReads{LISTING, &failing, 200}, LISTING.size(), options);
  ASSERT_FALSE(read.failed());
  failing = true;  // the survey is done: the records' own reads fail
  std::vector<std::string> taken = record_lines(read);
  EXPECT_TRUE(read.failed());
  EXPECT_EQ(read.error(), EIO);
  // Those of the parts before the failing one: the disc, a folder and an
  // entry at least, as the whole reading has them, and not all of them.
  if (!taken.empty() && taken.back() == "end") taken.pop_back();
  EXPECT_GT(taken.size(), 2u);
  ASSERT_LT(taken.size(), all.size() - 1);
  EXPECT_TRUE(std::equal(taken.begin(), taken.end(), all.begin()));
}

// The order of day and month that a listing's dates take, read in parts of
// one line too, where later parts pass over the dates once the order is found.
TEST(ListingRecords, FindsTheOrderOfDatesInPartsOfEverySize) {
  const auto listing = [](std::vector<std::string> dates) {
    std::string text = " Directory of D:\\\r\n\r\n";
    for (const std::string& date : dates) {
      text += date + "  10:30 PM             9 a.mp3\r\n\r\n";
    }
    return text;
  };
  struct Case {
    std::vector<std::string> dates;
    std::string first_entry;  // the first entry's record, which shows the order taken
    std::size_t warnings;
  };
  const Case cases[] = {
      // Month first, as the first date's separator says, found by the first
      // part; a later date that fits neither order alike does not change it.
      {{"03-04-99", "12-14-99", "03-05-99", "13-01-99"}, "entry a.mp3 0 9   1999 3 4 22 30", 1},
      // Only day first fits every date, though the separator says month first.
      {{"03-04-99", "04-03-99", "14-03-99", "03-05-99"}, "entry a.mp3 0 9   1999 4 3 22 30", 0},
      // Dots say day first, but only month first fits every date.
      {{"03.04.99", "04.03.99", "03.14.99"}, "entry a.mp3 0 9   1999 3 4 22 30", 0},
      // Dots, and a later date that rules out month first: day first.
      {{"03.04.99", "14.03.99", "03.05.99"}, "entry a.mp3 0 9   1999 4 3 22 30", 0},
  };
  for (const Case& test : cases) {
    const std::string text = listing(test.dates);
    for (const std::size_t part_size : {1, 30, 4096}) {
      std::vector<std::string> warnings;
      const std::vector<std::string> records = records_of(text, &warnings, part_size);
      ASSERT_EQ(records.size(), test.dates.size() + 3) << text;
      EXPECT_EQ(records[2], test.first_entry) << text << part_size;
      EXPECT_EQ(warnings.size(), test.warnings) << text << part_size;
    }
  }
}

// Parts beyond a listing's end are surveyed at once with the others: what
// their dates say does not count.
TEST(ListingRecords, DatesBeyondTheEndDoNotCount) {
  std::string after;
  for (int i = 0; i < 200; ++i) after += "03/14/2021  22:30             9 b.mp3\r\n\r\n";
  const std::string listing = " Directory of D:\\\r\n\r\n14/03/2021  22:30             9 a.mp3\r\n";
  for (const std::string& end : {std::string("\x1a"), std::string("  Total Files listed:\r\n")}) {
    for (const Reading reading : {Reading::from_memory, Reading::by_positioned_reads}) {
      for (const std::size_t part_size : {1, 30}) {
        EXPECT_EQ(records_of(listing + end + after, nullptr, part_size, reading),
                  (std::vector<std::string>{"disc cd ", "folder D:\\",
                                            "entry a.mp3 0 9   2021 3 14 22 30", "end"}))
            << part_size;
      }
    }
  }
}

TEST(ListingRecords, AListingWithoutLinesIsADiscWithoutFolders) {
  EXPECT_EQ(records_of(""), (std::vector<std::string>{"disc cd ", "end"}));
  EXPECT_EQ(records_of("\x1a 03/14/2004  10:30 PM  9 hidden.mp3\r\n"),
            (std::vector<std::string>{"disc cd ", "end"}));
}

}  // namespace
