// End-to-end tests of a listing read through once into a temporary file, as
// one from a pipe and one in UTF-16 is: the same records in every format as
// from the listing file, and a temporary file that cannot be made or written
// is one error line, with the old output kept and no file left behind.
#include <cstdlib>
#include <string>
#include <vector>

#include "program_run.h"
#include "temporary_folder.h"

namespace {

using SpooledListingTest = ProgramTest;

const char* const RECORD_FORMATS[] = {"csv", "jsonl", "catalog"};

/// `listing`, all ASCII, as Windows PowerShell 5.1 saves it: UTF-16
/// little-endian after a byte-order mark.
std::string utf16_of(const std::string& listing) {
  std::string utf16 = "\xFF\xFE";
  for (const char c : listing) (utf16 += c) += '\0';
  return utf16;
}

bool is_ascii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

/// A Windows 98 listing of many parts: 40 folders of 500 songs, about 1.4 MiB.
std::string many_parts_listing() {
  std::string listing = "\r\n Volume in drive D is SONGS\r\n Volume Serial Number is 1A2B-3C4D\r\n";
  for (int folder = 0; folder < 40; ++folder) {
    const std::string name = "FOLDER" + std::to_string(folder);
    listing += "\r\n Directory of D:\\" + name + "\r\n\r\n";
    for (int song = 0; song < 500; ++song) {
      listing += "SONG" + std::to_string(song) + "   MP3     4,523,008  06-30-99 10:30p Song " +
                 std::to_string(song) + " of " + name + ".mp3\r\n";
    }
    listing += "       500 file(s)  2,261,504,000 bytes\r\n";
  }
  return listing + "\r\n     Total files listed:\r\n";
}

// Each example, and a listing of many parts, from standard input as a file
// (read in parts by positioned reads), through a pipe, and in UTF-16: the
// same output, warnings and exit status in every format of records.
TEST_F(SpooledListingTest, APipeAndUtf16GiveTheRecordsOfTheFile) {
  std::vector<std::string> listings = {many_parts_listing()};
  for (const fs::directory_entry& entry : fs::directory_iterator(CDLISTPAGE_EXAMPLES)) {
    if (entry.path().extension() == ".txt") listings.push_back(read_file(entry.path()));
  }
  for (const std::string& listing : listings) {
    const std::string label = listing.substr(0, 80);
    for (const char* format : RECORD_FORMATS) {
      const std::vector<std::string> arguments = {"--format", format, "-o", "-", "-"};
      const RunResult from_file = run(listing, arguments);
      EXPECT_NE(from_file.out, "") << label << format;
#ifndef _WIN32
      const RunResult piped = run_through_pipe(listing, arguments);
      EXPECT_EQ(piped.status, from_file.status) << label << format;
      EXPECT_EQ(piped.err, from_file.err) << label << format;
      EXPECT_EQ(piped.out, from_file.out) << label << format;
#endif
      if (!is_ascii(listing)) continue;
      const RunResult in_utf16 = run(utf16_of(listing), arguments);
      EXPECT_EQ(in_utf16.status, from_file.status) << label << format;
      EXPECT_EQ(in_utf16.err, from_file.err) << label << format;
      EXPECT_EQ(in_utf16.out, from_file.out) << label << format;
    }
  }
}

// A temporary folder that is missing: the run stops before the page is
// touched, naming the temporary file it could not make.
TEST_F(SpooledListingTest, ATemporaryFileThatCannotBeMadeStopsTheRun) {
  write_file("utf16.txt", utf16_of(many_parts_listing()));
  const std::string missing = (root_ / "missing").string();
  const TemporaryFolderSet set(missing);
  for (const char* format : RECORD_FORMATS) {
    write_file("page.htm", OLD_PAGE);
    const RunResult result = run("", {"--format", format, "-o", "page.htm", "utf16.txt"});
    EXPECT_EQ(result.status, 1) << format;
    const std::string start = "cdlistpage: " + (root_ / "missing" / "cdlistpage-").string();
    EXPECT_EQ(result.err.substr(0, start.size()), start) << result.err;
    EXPECT_EQ(result.err.substr(start.size() + 6), ": No such file or directory\n") << result.err;
    EXPECT_EQ(read_file("page.htm"), OLD_PAGE) << format;
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << format;
  }
}

#ifndef _WIN32
// A temporary file that cannot take the whole listing (here a file size limit
// below the listing's size, as a full disk would be) stops the run: one error
// line naming it, the old page kept, and neither it nor a temporary page left.
TEST_F(SpooledListingTest, ATemporaryFileThatCannotBeWrittenStopsTheRun) {
  write_file("listing.txt", many_parts_listing());
  fs::create_directory("spool");
  const TemporaryFolderSet set((root_ / "work" / "spool").string());
  for (const char* format : RECORD_FORMATS) {
    write_file("page.htm", OLD_PAGE);
    const int status =
        run_command("cat listing.txt | prlimit --fsize=262144 " + quote_path(CDLISTPAGE_PROGRAM) +
                    " --format " + format + " -o page.htm - 2> errors.txt");
    EXPECT_EQ(status, 1) << format;
    const std::string err = read_file("errors.txt");
    const std::string start = "cdlistpage: " + (root_ / "work" / "spool" / "cdlistpage-").string();
    EXPECT_EQ(err.substr(0, start.size()), start) << err;
    EXPECT_EQ(err.substr(start.size() + 6), ": File too large\n") << err;
    EXPECT_EQ(read_file("page.htm"), OLD_PAGE) << format;
    EXPECT_TRUE(fs::is_empty("spool")) << format;
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << format;
  }
}
#endif

}  // namespace
