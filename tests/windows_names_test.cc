// End-to-end tests of the Windows program with names beyond ASCII, long
// paths and quoted answers: each file is opened or made under its true name,
// and each error line names it as it was typed.
#include <iostream>
#include <string>
#include <vector>

#include "program_run.h"

#ifdef _WIN32
#include <windows.h>

namespace {

struct ListingNameCase {
  std::string name;   // the listing's true name, in UTF-8
  std::string typed;  // the bytes on standard input, or "" for an argument
};

std::string long_folder() {
  return std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(70, 'c');
}

/// Gives each test a folder whose path is over 260 characters long. The
/// tests leave it empty, so that it goes folder by folder: a whole tree that
/// deep is more than the test's own library removes.
class WindowsNamesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fs::create_directories(fs::u8path(long_folder()));
  }

  void TearDown() override {
    for (fs::path folder = fs::u8path(long_folder()); !folder.empty();
         folder = folder.parent_path()) {
      fs::remove(folder);
    }
    ProgramTest::TearDown();
  }
};

TEST_F(WindowsNamesTest, ListingNames) {
  const UINT code_page = GetConsoleCP() ? GetConsoleCP() : GetOEMCP();
  std::vector<ListingNameCase> cases = {
      {"Übersicht.txt", "Übersicht.txt"},
      {"Übersicht.txt", ""},
      {"音楽.txt", "音楽.txt"},
      {"音楽.txt", ""},
      {"My Documents\\cd.txt", "\"My Documents\\cd.txt\""},
      {fs::absolute(long_folder()).u8string() + "\\cd.txt", ""},
  };
  // Ü is byte 0x9A in code pages 437 and 850 alike.
  if (code_page == 437 || code_page == 850) {
    cases.push_back({"Übersicht.txt",
                     "\x9a"
                     "bersicht.txt"});
  } else {
    std::cerr << "Code page " << code_page << ": no case of code page 437 bytes\n";
  }
  fs::create_directory("My Documents");
  for (const ListingNameCase& c : cases) {
    const std::string label = c.name + " typed as " + c.typed;
    const fs::path listing = fs::u8path(c.name);
    const auto run_it = [&] {
      return c.typed.empty() ? run("", {c.name, "page.htm"}) : run(c.typed + " page.htm\n");
    };
    write_file(listing, example_);
    fs::remove("page.htm");
    RunResult result = run_it();
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.err, "") << label;
    EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE) << label;

    fs::remove(listing);
    result = run_it();
    EXPECT_EQ(result.status, 1) << label;
    EXPECT_EQ(result.err, "cdlistpage: " + c.name + ": No such file or directory\n") << label;
  }
}

TEST_F(WindowsNamesTest, PageNames) {
  const std::vector<std::string> pages = {"Café.htm", "音楽.htm",
                                          long_folder() + "\\Übersicht.htm"};
  for (const std::string& page : pages) {
    for (const bool typed : {false, true}) {
      const RunResult result = typed ? run("cd.txt " + page + "\n") : run("", {"cd.txt", page});
      EXPECT_EQ(result.status, 0) << page;
      EXPECT_EQ(result.err, "") << page;
      EXPECT_EQ(read_file(fs::u8path(page)), EXAMPLE_PAGE) << page;
      fs::remove(fs::u8path(page));
    }
  }
  const RunResult result = run("", {"cd.txt", "Café\\page.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: Café\\page.htm: No such file or directory\n");
}

// cmd.exe hands a wildcard to the program as it was typed, quoted or not: the
// program expands it, in dir's order and without hidden files or folders,
// before the output is touched.
TEST_F(WindowsNamesTest, Wildcards) {
  fs::create_directories("cds/d.txt");
  for (const char* name : {"b.txt", "A.txt", "c.TXT", "h.txt", "notes.doc"}) {
    write_file(fs::path("cds") / name, example_);
  }
  SetFileAttributesW(L"cds\\h.txt", FILE_ATTRIBUTE_HIDDEN);
  RunResult result = run("", {"--format", "csv", "-o", "-", "cds\\*.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::vector<std::string> listings;
  for (std::size_t at = result.out.find("\r\n");
       (at = result.out.find("\r\n", at)) != std::string::npos;) {
    at += 2;
    const std::string listing = result.out.substr(at, result.out.find(',', at) - at);
    if (!listing.empty() && (listings.empty() || listings.back() != listing))
      listings.push_back(listing);
  }
  EXPECT_EQ(listings, (std::vector<std::string>{"cds\\A.txt", "cds\\b.txt", "cds\\c.TXT"}));
  result = run("", {"cds\\b*.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE);
  result = run("", {"--format", "catalog", "-o", "cds.htm", "cds\\*.mp3"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: cds\\*.mp3: No such file or directory\n");
  EXPECT_FALSE(fs::exists("cds.htm"));
  result = run("", {"cds\\*.txt", "cds.htm"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "cdlistpage: one name too many: 'cds\\b.txt' (with several listings, name the output "
            "with -o)\nTry 'cdlistpage --help'.\n");
  EXPECT_FALSE(fs::exists("cds.htm"));
}

}  // namespace
#endif
