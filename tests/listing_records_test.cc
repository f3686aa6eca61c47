#include "records/listing_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_source.h"

namespace {

/// The records of `listing` read in chunks of `chunk_size`, one line of text
/// each, and the warnings.
std::vector<std::string> records_of(const std::string& listing, std::size_t chunk_size,
                                    std::vector<std::string>* warnings = nullptr) {
  ListingRecordOptions options;
  options.listing = "cd.txt";
  options.disc_name = "cd";
  options.chunk_size = chunk_size;
  options.warn = [&](std::string_view warning) {
    if (warnings) warnings->emplace_back(warning);
  };
  ListingRecords records(MemorySource{listing}, options);
  std::vector<std::string> lines;
  while (const std::optional<Record> record = records.next()) {
    if (const Disc* disc = std::get_if<Disc>(&*record)) {
      lines.push_back("disc " + std::string(disc->name) + " " + std::string(disc->serial));
    } else if (const Folder* folder = std::get_if<Folder>(&*record)) {
      lines.push_back("folder " + std::string(folder->path));
    } else if (const Entry* entry = std::get_if<Entry>(&*record)) {
      std::string line = "entry " + std::string(entry->name) + " " +
                         std::to_string(static_cast<int>(entry->type)) + " " +
                         (entry->size ? std::to_string(*entry->size) : "-") + " " +
                         std::string(entry->short_name) + " " + std::string(entry->target);
      if (entry->modified) {
        const Timestamp& t = *entry->modified;
        for (const int field : {t.year, t.month, t.day, t.hour, t.minute}) {
          line += " " + std::to_string(field);
        }
      }
      lines.push_back(line);
    } else {
      lines.push_back("end");
    }
  }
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

TEST(ListingRecords, ReadsTheSameRecordsAtEveryChunkSize) {
  const std::vector<std::string> expected = {
      "disc MP3_CD 3F21-0A1C",
      "folder D:\\",
      "entry Artists 1 - ARTISTS  1999 7 4 20 12",
      "entry Playlist.m3u 0 1024 PLAYLI~1.M3U  1999 7 4 20 15",
      "folder D:\\Artists",
      "entry 01 - Midnight & Rain.mp3 0 4523008 01-MID~1.MP3  1999 6 30 22 30",
      "entry Archiv 2 -  D:\\Alt\\Archiv 2004 3 14 22 30",
      "end"};
  for (const std::size_t chunk_size :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{15},
        std::size_t{16}, std::size_t{17}, std::size_t{63}, std::size_t{64}, std::size_t{65},
        ListingReader::DEFAULT_CHUNK_SIZE}) {
    std::vector<std::string> warnings;
    EXPECT_EQ(records_of(LISTING, chunk_size, &warnings), expected) << chunk_size;
    EXPECT_EQ(warnings, (std::vector<std::string>{"D:\\Artists: the listing counts 2 files of "
                                                  "4,523,008 bytes; 1 file of 4,523,008 bytes "
                                                  "were read"}))
        << chunk_size;
  }
}

TEST(ListingRecords, AListingWithoutLinesIsADiscWithoutFolders) {
  EXPECT_EQ(records_of("", 64), (std::vector<std::string>{"disc cd ", "end"}));
  EXPECT_EQ(records_of("\x1a 03/14/2004  10:30 PM  9 hidden.mp3\r\n", 64),
            (std::vector<std::string>{"disc cd ", "end"}));
}

}  // namespace
