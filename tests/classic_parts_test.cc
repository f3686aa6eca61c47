#include "pipeline/classic_parts.h"

#include <gtest/gtest.h>

#include "classic_scans.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "text/code_page.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

/// Checks that every way of cutting `listing` into parts gives the page of
/// the scan front to back, for names in a named code page and in the one
/// that the listing tells.
void expect_parts_give_the_whole_page(const std::string& listing, const std::string& what) {
  const CodePage raw{CodePage::Kind::raw, nullptr};
  const std::vector<ClassicNames> all_names = {
      {raw, std::nullopt}, {*find_code_page("850"), std::nullopt}, {raw, *find_code_page("932")}};
  // Parts of every size from a byte on, and chunks that end at other places
  // than parts do, a few bytes long and as long as a file's are read.
  struct Cutting {
    std::size_t part_size, first_chunk_size, chunk_size;
  };
  for (const ClassicNames& names : all_names) {
    for (const Cutting cutting :
         {Cutting{1, 7, 13}, Cutting{3, 7, 13}, Cutting{17, 64, 256}, Cutting{333, 5, 11},
          Cutting{64, 16384, 131072}, Cutting{4096, 16384, 131072}}) {
      ClassicParts parts;
      parts.part_size = cutting.part_size;
      parts.first_chunk_size = cutting.first_chunk_size;
      parts.chunk_size = cutting.chunk_size;
      ASSERT_EQ(described(scanned_in_parts(listing, names, parts)),
                described(scanned_whole(listing, names, parts)))
          << what << ", parts of " << parts.part_size << ", chunks of " << parts.first_chunk_size
          << " then " << parts.chunk_size;
    }
  }
}

std::string file_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ClassicParts, EveryExampleAndFuzzInputGivesTheWholeListingsPage) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"examples", "fuzz/corpus"}) {
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(CDLISTPAGE_SOURCE) / folder)) {
      if (entry.is_regular_file() && entry.path().extension() != ".csv" &&
          entry.path().extension() != ".jsonl") {
        inputs.push_back(entry.path());
      }
    }
  }
  ASSERT_GT(inputs.size(), 20u);
  for (const fs::path& input : inputs) {
    expect_parts_give_the_whole_page(file_text(input), input.string());
  }
}

TEST(ClassicParts, WhatRunsAcrossPartsIsTakenInOrder) {
  // Empty lines between folders in LF and CR LF text, a PowerShell table with
  // lines its columns cannot read after its heading and a blank line, names
  // with a NUL on late lines, a name in the code page that the listing tells
  // whose first entry comes late, and an end marker that ends it all.
  const std::string folder =
      " Directory of D:\\Jazz\r\n\r\n03/14/2004  10:30 PM    <DIR>          .\r\n"
      "03/14/2004  10:30 PM         4,523,008 Blue.mp3\r\n"
      "               1 File(s)      4,523,008 bytes\r\n\r\n";
  std::string listing = "\n\n\n Volume in drive D is MUSIC\n\n";
  for (int i = 0; i < 20; ++i) listing += folder;
  listing +=
      "\r\n    Directory: D:\\Music\r\n\r\n"
      "Mode                 LastWriteTime         Length Name\r\n"
      "----                 -------------         ------ ----\r\n"
      "-a---          3/14/2004  10:30 PM        4523008 Song.mp3\r\n"
      "-a---          3/14/2004  not a time      4523008 Odd.mp3\r\n\r\n";
  listing += "ABC      MP3     1,024  07-04-99  8:15p Caf\x82 N\x00l.mp3\n\n"s;
  for (int i = 0; i < 5; ++i) listing += folder;
  listing += "X        MP3     1,024  07-04-99  8:15p Last\x00.mp3\n\nlisted: 2004\n\n"s + folder;
  expect_parts_give_the_whole_page(listing, "the folders");
  const ClassicScan scan =
      scanned_whole(listing, {{CodePage::Kind::raw, nullptr}, std::nullopt}, ClassicParts()).scan;
  EXPECT_EQ(scan.entries, 53u);
  EXPECT_EQ(scan.unread_tables.size(), 1u);
  EXPECT_EQ(scan.names_with_nul, 2u);

  // A Ctrl-Z ends the listing in whatever part it falls.
  std::string ended;
  for (int i = 0; i < 6; ++i) ended += folder;
  ended += "\x1a" + folder + folder;
  expect_parts_give_the_whole_page(ended, "the folders to a Ctrl-Z");

  // An empty first line, in LF and CR LF text: the line after it may begin a
  // part for the part before it and for the part itself alike.
  expect_parts_give_the_whole_page("\r\nb 9:0aa Two\r\n", "an empty first line in CR LF");
  expect_parts_give_the_whole_page("\nb 9:0aa Two\n", "an empty first line in LF");
}

TEST(ClassicParts, TheListingsFirstEntryIsReadBeforeTheCodePageItTellsWhereverItIs) {
  // Read before the code page is taken up, the first link's "]" ends its
  // target; read in code page 932, it is the second byte of a character.
  const std::string link = "03/14/2004  10:30 PM    <SYMLINKD>     A [B\x83]\r\n";
  const std::string listing = std::string(600, '\n') + "X\n\n" + link + "\r\n" + link;
  expect_parts_give_the_whole_page(listing, "the links");
}

TEST(ClassicParts, APartWithLongerNamesThanItsTextHoldsIsWrittenStraightOntoThePage) {
  std::string listing;
  for (int i = 0; i < 3; ++i) {
    listing +=
        "NAME     MP3     1,024  07-04-99  8:15p " + std::string(20000, 'n') + ".mp3\r\n\r\n";
  }
  expect_parts_give_the_whole_page(listing, "the long names");
}

TEST(ClassicParts, AReadThatFailsFailsTheScan) {
  const std::string listing =
      std::string(5000, '\n') + "ABC      MP3     1,024  07-04-99  8:15p A.mp3\n";
  ClassicParts parts;
  parts.part_size = 100;
  std::string lines;
  ClassicScan scan;
  {
    PageStream out(sink_into(lines));
    write_classic_parts(
        [&listing](char* buffer, std::size_t size, std::uint64_t at, int& error) -> std::ptrdiff_t {
          if (at + size > 3000) {
            error = EIO;
            return -1;
          }
          std::memcpy(buffer, listing.data() + at, size);
          return static_cast<std::ptrdiff_t>(size);
        },
        listing.size(), out, ClassicNames{CodePage{CodePage::Kind::raw, nullptr}, std::nullopt},
        parts, scan);
  }
  EXPECT_TRUE(scan.failed);
  EXPECT_EQ(scan.error, EIO);
  EXPECT_EQ(scan.entries, 0u);
}

}  // namespace
