// End-to-end tests of the listings that are no dir listing: each example
// against its expected records, the classic page of a tree, the kinds told
// through standard input and in UTF-16, bare names only when asked for, plain
// text never taken for a listing, and --listing's usage errors.
#include <string>
#include <vector>

#include "file_times.h"
#include "program_run.h"

namespace {

const fs::path EXPECTED = fs::path(CDLISTPAGE_TESTS) / "expected";

const std::string NO_ENTRIES =
    ": no entries found; is it a saved dir listing? (for the names of dir /b, add --listing "
    "bare)\n";

class OtherListingsTest : public ProgramTest {};

TEST_F(OtherListingsTest, EveryExampleGivesItsExpectedRecords) {
  struct Example {
    const char* listing;
    std::vector<std::string> options;
  };
  const Example examples[] = {{"dir-s-b.txt", {}},  {"find.txt", {}},
                              {"tree-437.txt", {}}, {"linux-tree.txt", {}},
                              {"ls-lR.txt", {}},    {"dir-bare.lst", {"--listing", "bare"}}};
  for (const Example& example : examples) {
    fs::copy_file(fs::path(CDLISTPAGE_EXAMPLES) / example.listing, example.listing);
    // The year of ls's "Oct  2 10:30" is the one the listing was saved in.
    ASSERT_TRUE(set_modified(example.listing, {2004, 12, 1, 12, 0}));
    const std::string stem = fs::path(example.listing).stem().string();
    for (const char* format : {"csv", "jsonl"}) {
      const fs::path expected = EXPECTED / (stem + "." + format);
      if (!fs::exists(expected)) continue;
      std::vector<std::string> arguments = example.options;
      for (const char* argument : {"--format", format, "-o", "-", example.listing}) {
        arguments.push_back(argument);
      }
      const RunResult result = run("", arguments);
      EXPECT_EQ(result.status, 0) << example.listing << " " << format;
      EXPECT_EQ(result.err, "") << example.listing << " " << format;
      EXPECT_EQ(result.out, read_file(expected)) << example.listing << " " << format;
    }
  }
}

TEST_F(OtherListingsTest, TheClassicPageOfATreeHasALineForEachEntry) {
  fs::copy_file(fs::path(CDLISTPAGE_EXAMPLES) / "tree-437.txt", "tree.txt");
  const RunResult result = run("", {"tree.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file("page.htm"),
            page_with({"readme.txt", "Jazz", "01 - Blue in Green.mp3", "02 - Caf&#233; del Mar.mp3",
                       "Live", "03 - Red.mp3", "Pop", "04 - Song.mp3"}));
}

TEST_F(OtherListingsTest, KindsAreToldThroughStandardInputAndInUtf16) {
  // find, piped: the classic page, with find's . as dir /s lists its own.
  RunResult result = run(".\n./Jazz\n./Jazz/a.mp3\n", {"-", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file("page.htm"), page_with({".", "Jazz", "a.mp3"}));
  // tree /f saved by Windows PowerShell 5.1: UTF-16 with its mark.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : std::u16string(u"Folder PATH listing for volume X\r\nD:.\r\n\u2514\u2500"
                                         u"\u2500\u2500Caf\u00E9\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  write_file("tree.txt", utf16);
  result = run("", {"--format", "csv", "-o", "-", "tree.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n"
            "tree.txt,X,,D:\\,Caf\xC3\xA9,folder,,,,\r\n");
}

TEST_F(OtherListingsTest, PathsLongerThanAChunkGiveTheSameRecordsFromAFileAndStandardInput) {
  // D:\Late is a folder by a path that comes over 128 KiB after its own line.
  std::string paths = "D:\\Late\r\n";
  std::string rows = "paths.txt,paths,,D:\\,Late,folder,,,,\r\n";
  for (int song = 0; song < 6000; ++song) {
    const std::string name = "song " + std::to_string(song) + ".mp3";
    paths += "D:\\Filler\\" + name + "\r\n";
    rows += "paths.txt,paths,,D:\\Filler," + name + ",file,,,,\r\n";
  }
  paths += "D:\\Late\\Caf\x82.mp3\r\nD:\\Late\\notes\r\n";
  rows +=
      "paths.txt,paths,,D:\\Late,Caf\xC3\xA9.mp3,file,,,,\r\n"
      "paths.txt,paths,,D:\\Late,notes,,,,,\r\n";
  ASSERT_GT(paths.size(), 128 * 1024u);  // more than the chunk that lines are read in
  const std::string csv =
      "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n" + rows;
  write_file("paths.txt", paths);
  RunResult result = run("", {"--format", "csv", "-o", "-", "paths.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, csv);
  // In UTF-8 after its mark, read again from after the mark.
  std::string utf8 = "\xEF\xBB\xBF" + paths;
  utf8.replace(utf8.find("\x82"), 1, "\xC3\xA9");
  write_file("paths.txt", utf8);
  result = run("", {"--format", "csv", "-o", "-", "paths.txt"});
  EXPECT_EQ(result.out, csv);
  // Standard input: a file, read again where it begins, and a pipe, held whole.
  const auto from_standard_input = [&rows](const std::string& listing) {
    std::string replaced = rows;
    for (std::size_t at = 0; (at = replaced.find("paths.txt,paths", at)) != std::string::npos;) {
      replaced.replace(at, 15, listing);
    }
    return replaced;
  };
  result = run(paths, {"--format", "csv", "-o", "-", "-"});
  EXPECT_EQ(result.status, 0);
  const std::string piped =
      csv.substr(0, csv.find("\r\n") + 2) + from_standard_input("'-,standard input");
  EXPECT_EQ(result.out, piped);
#ifndef _WIN32
  result = run_through_pipe(paths, {"--format", "csv", "-o", "-", "-"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, piped);
#endif
}

TEST_F(OtherListingsTest, BareNamesAreReadOnlyWhenAskedForAndThenAllAreNames) {
  write_file("names.txt", "Song.mp3\r\ncover.jpg\r\n");
  RunResult result = run("", {"names.txt", "page.htm"});
  EXPECT_EQ(result.err, "cdlistpage: names.txt" + NO_ENTRIES);
  EXPECT_EQ(read_file("page.htm"), page_with({}));
  // Asked for, every line is a name, one that looks like a dir line too.
  write_file("names.txt", "Song.mp3\r\n03/14/2004  10:30 PM  1,024 looks like dir.mp3\r\n\r\n");
  result = run("", {"--listing", "bare", "names.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file("page.htm"),
            page_with({"Song.mp3", "03/14/2004  10:30 PM  1,024 looks like dir.mp3"}));
  // --listing dir reads a tree as dir would: nothing.
  fs::copy_file(fs::path(CDLISTPAGE_EXAMPLES) / "tree-437.txt", "tree.txt");
  result = run("", {"--listing=dir", "--format", "jsonl", "-o", "-", "tree.txt"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "cdlistpage: tree.txt" + NO_ENTRIES);
}

TEST_F(OtherListingsTest, PlainTextIsNeverTakenForAListing) {
  struct Text {
    const char* name;
    const char* text;
  };
  const Text texts[] = {
      {"README.md", "# cdlistpage\n\nTurns /media/cdrom listings into pages.\n"},
      {"letter.txt", "Dear Anna,\r\n\r\nD:\\Music is yours.\r\n"},
      {"table.csv", "listing,disc,name\r\nD:\\x.txt,MP3,a.mp3\r\n"},
      {"page.html", "<!DOCTYPE html>\n<html><body>/media/cdrom</body></html>\n"},
  };
  for (const Text& text : texts) {
    write_file(text.name, text.text);
    const RunResult result = run("", {"--format", "csv", "-o", "out.csv", text.name});
    EXPECT_EQ(result.status, 0) << text.name;
    EXPECT_EQ(result.err, "cdlistpage: " + std::string(text.name) + NO_ENTRIES) << text.name;
  }
}

TEST_F(OtherListingsTest, AnUnknownListingKindIsAUsageError) {
  const RunResult result = run("", {"--listing", "find", "cd.txt", "page.htm"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("unknown listing kind 'find'"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists("page.htm"));
}

}  // namespace
