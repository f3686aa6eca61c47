// End-to-end tests of a folder as the listing: a scratch tree that the test
// makes, read in every format and checked against what the test made. The
// tree lives in the build's own folder, which the Windows program under Wine
// reaches through drive Z:.
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_times.h"
#include "program_run.h"

namespace {

constexpr LocalMinute MODIFIED{2004, 3, 14, 22, 30};
constexpr char MODIFIED_TEXT[] = "2004-03-14T22:30";

/// A name with characters that markup gives meanings to; Windows allows no
/// `<` in a name.
#ifdef _WIN32
const std::string MARKUP_NAME = "b&c.mp3";
const std::string MARKUP_LINE = "b&amp;c.mp3";
#else
const std::string MARKUP_NAME = "b&<c.mp3";
const std::string MARKUP_LINE = "b&amp;&lt;c.mp3";
#endif
const std::string ACCENTED_NAME =
    "\xC3\x9Cn\xC3\xAF\x63\xC3\xB6\x64\xC3\xA9 \xE9\x9F\xB3\xE6\xA5\xBD.mp3";

/// One entry of the scratch tree, in the order a walk yields it.
struct TreeEntry {
  std::string folder;  // relative to the tree, with '/'; "" for the tree itself
  std::string name;
  std::string type;
  std::string size;    // as JSON writes it
  std::string target;  // a link's
};

std::string with_separators(std::string path) {
#ifdef _WIN32
  for (char& c : path) c = c == '/' ? '\\' : c;
#endif
  return path;
}

std::string json_text(const std::string& text) {
  std::string json = "\"";
  for (char c : text) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return json + "\"";
}

std::string csv_field(const std::string& text) {
  return text == "null" ? "" : text;
}

class FolderListingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    scratch_ = fs::u8path(CDLISTPAGE_SCRATCH) /
               testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(scratch_);
    tree_ = scratch_ / "tree";
    fs::create_directories(tree_);
  }

  void TearDown() override {
#ifndef _WIN32
    for (const fs::path& locked : locked_) chmod(locked.c_str(), 0755);
#endif
    fs::remove_all(scratch_);
    ProgramTest::TearDown();
  }

  void make_folder(const std::string& relative) {
    fs::create_directories(tree_ / fs::u8path(relative));
  }

  void make_file(const std::string& relative, std::size_t size) {
    write_file(tree_ / fs::u8path(relative), std::string(size, 'x'));
  }

  /// Gives every file, folder and link of the tree the same time of last change.
  void set_all_modified() {
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(tree_); it != fs::end(it); ++it) {
      paths.push_back(it->path());
    }
    for (const fs::path& path : paths) ASSERT_TRUE(set_modified(path, MODIFIED)) << path;
  }

  /// Makes the tree of nested folders, accented and markup names, an empty
  /// folder and, where the system allows one, a link to a folder above;
  /// yields its entries in the order of a `dir /s` of it.
  std::vector<TreeEntry> make_tree() {
    make_folder("Country");
    make_folder("Empty");
    make_folder("Jazz/Live");
    make_file("Country/" + MARKUP_NAME, 5);
    make_file("Country/" + ACCENTED_NAME, 4);
    make_file("Jazz/Live/take 1.mp3", 6);
    make_file("readme.txt", 3);
    std::vector<TreeEntry> entries = {
        {"", "Country", "folder", "null", ""},     {"", "Empty", "folder", "null", ""},
        {"", "Jazz", "folder", "null", ""},        {"", "readme.txt", "file", "3", ""},
        {"Country", MARKUP_NAME, "file", "5", ""}, {"Country", ACCENTED_NAME, "file", "4", ""},
        {"Jazz", "Live", "folder", "null", ""},    {"Jazz/Live", "take 1.mp3", "file", "6", ""},
    };
#ifndef _WIN32
    fs::create_directory_symlink("../..", tree_ / "Jazz/Live/up");
    entries.push_back({"Jazz/Live", "up", "link", "null", "../.."});
#endif
    set_all_modified();
    return entries;
  }

  /// The tree's path as the records name its folders.
  std::string tree_path(const std::string& relative = "") const {
    fs::path path = fs::absolute(tree_).lexically_normal();
    if (!relative.empty()) path /= fs::u8path(relative);
    return with_separators(path.u8string());
  }

  /// The volume serial number that the records give for the tree; "null"
  /// where the system tells none.
  std::string serial() const {
#ifdef _WIN32
    wchar_t root[MAX_PATH + 1];
    DWORD number = 0;
    if (!GetVolumePathNameW(fs::absolute(tree_).wstring().c_str(), root, MAX_PATH + 1) ||
        !GetVolumeInformationW(root, nullptr, 0, &number, nullptr, nullptr, nullptr, 0)) {
      return "null";
    }
    char text[16];
    std::snprintf(text, sizeof text, "\"%04lX-%04lX\"", number >> 16, number & 0xFFFF);
    return text;
#else
    return "null";
#endif
  }

  /// The JSON Lines of `entries` for the tree named `listing`.
  std::string json_lines(const std::vector<TreeEntry>& entries, const std::string& listing) const {
    std::string lines;
    for (const TreeEntry& entry : entries) {
      lines += "{\"listing\":" + json_text(listing) + ",\"disc\":\"tree\",\"serial\":" + serial() +
               ",\"folder\":" + json_text(tree_path(entry.folder)) +
               ",\"name\":" + json_text(entry.name) + ",\"type\":\"" + entry.type +
               "\",\"size\":" + entry.size + ",\"modified\":\"" + MODIFIED_TEXT +
               "\",\"short_name\":null,\"target\":" +
               (entry.target.empty() ? "null" : json_text(entry.target)) + "}\n";
    }
    return lines;
  }

  /// The CSV of `entries` for the tree named `listing`.
  std::string csv(const std::vector<TreeEntry>& entries, const std::string& listing) const {
    std::string serial_text = serial();
    if (serial_text != "null") serial_text = serial_text.substr(1, serial_text.size() - 2);
    std::string rows =
        "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n";
    for (const TreeEntry& entry : entries) {
      rows += listing + ",tree," + csv_field(serial_text) + "," + tree_path(entry.folder) + "," +
              entry.name + "," + entry.type + "," + csv_field(entry.size) + "," + MODIFIED_TEXT +
              ",," + entry.target + "\r\n";
    }
    return rows;
  }

  /// The program's errors, less what Wine itself writes there.
  static std::string own_errors(const std::string& errors) {
    std::string own;
    std::size_t start = 0;
    while (start < errors.size()) {
      const std::size_t end = errors.find('\n', start);
      const std::string line =
          errors.substr(start, end == std::string::npos ? end : end - start + 1);
      if (line.rfind("wine: ", 0) != 0) own += line;
      start = end == std::string::npos ? errors.size() : end + 1;
    }
    return own;
  }

  fs::path scratch_;
  fs::path tree_;
  std::vector<fs::path> locked_;
};

TEST_F(FolderListingTest, TreeReadInEveryFormat) {
  const std::vector<TreeEntry> entries = make_tree();
  const std::string listing = with_separators(tree_.u8string());

  RunResult result = run("", {"--format", "jsonl", "-o", "tree.jsonl", listing});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(own_errors(result.err), "");
  EXPECT_EQ(read_file("tree.jsonl"), json_lines(entries, listing));

  result = run("", {"--format", "csv", "-o", "-", listing});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(own_errors(result.err), "");
  EXPECT_EQ(result.out, csv(entries, listing));

  result = run("", {listing, "tree.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(own_errors(result.err), "");
  // The names as the page writes them: markup escaped, characters beyond
  // ASCII as references.
  std::vector<std::string> lines = {"Country",   "Empty",
                                    "Jazz",      "readme.txt",
                                    MARKUP_LINE, "&#220;n&#239;c&#246;d&#233; &#38899;&#27005;.mp3",
                                    "Live",      "take 1.mp3"};
  if (entries.back().name == "up") lines.push_back("up");
  EXPECT_EQ(read_file("tree.htm"), page_with(lines));
}

TEST_F(FolderListingTest, PageOfATreeIsThePageOfAListingOfTheSameNames) {
  const std::vector<TreeEntry> entries = make_tree();
  std::string listing = " Volume in drive D is TREE\r\n Directory of D:\\tree\r\n\r\n";
  for (const TreeEntry& entry : entries) {
    listing += "03/14/2004  10:30 PM    " +
               (entry.type == "file" ? std::string("            ") + entry.size + " "
                                     : std::string("<DIR>          ")) +
               entry.name + "\r\n";
  }
  write_file("tree.txt", listing);
  ASSERT_EQ(run("", {"--codepage", "utf-8", "tree.txt", "of-listing.htm"}).status, 0);
  ASSERT_EQ(run("", {with_separators(tree_.u8string()), "of-folder.htm"}).status, 0);
  EXPECT_EQ(read_file("of-folder.htm"), read_file("of-listing.htm"));
}

TEST_F(FolderListingTest, ThePageAndItsTemporaryFileAreNeverInTheTree) {
  make_file("song.mp3", 1);
  const std::string page = with_separators((tree_ / "index.htm").u8string());
  for (int run_number = 0; run_number < 2; ++run_number) {  // the second time over the old page
    const RunResult result = run("", {with_separators(tree_.u8string()), page});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(tree_ / "index.htm"), page_with({"song.mp3"}));
  }
  const RunResult result =
      run("", {"--format", "jsonl", "-o", "-", with_separators(tree_.u8string())});
  EXPECT_NE(result.out.find("index.htm"), std::string::npos);  // a file like any other here
}

TEST_F(FolderListingTest, SeveralFoldersAndListingsInOneRun) {
  make_file("song.mp3", 1);
  fs::create_directories(scratch_ / "other");
  write_file(scratch_ / "other" / "tune.mp3", "x");
  const RunResult result = run("", {"-o", "-", with_separators(tree_.u8string()), "cd.txt",
                                    with_separators((scratch_ / "other").u8string())});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(own_errors(result.err), "");
  const std::string example_lines =
      EXAMPLE_PAGE.substr(HEADER.size(), EXAMPLE_PAGE.size() - HEADER.size() - FOOTER.size());
  EXPECT_EQ(result.out, HEADER + "\r\n<br>song.mp3" + example_lines + "\r\n<br>tune.mp3" + FOOTER);
  // The catalog names each disc's source: a folder as a folder, a saved listing as a listing.
  const std::string catalog =
      run("", {"--format", "catalog", "-o", "-", with_separators(tree_.u8string()), "cd.txt"}).out;
  EXPECT_NE(catalog.find("<td>Folder " + with_separators(tree_.u8string()) + "<td>"),
            std::string::npos);
  EXPECT_NE(catalog.find("<td>cd.txt<td>"), std::string::npos);
}

#ifndef _WIN32
TEST_F(FolderListingTest, FoldersThatCannotBeReadAreWarnedOfOrStopTheRun) {
  make_folder("Beta");
  make_folder("Locked/inside");
  make_file("Beta/song.mp3", 1);
  make_file("Locked/inside/hidden.mp3", 1);
  ASSERT_EQ(chmod((tree_ / "Locked").c_str(), 0), 0);
  locked_.push_back(tree_ / "Locked");
  // The superuser reads every folder: the program runs as the user nobody.
  std::string as_user = quote_path(CDLISTPAGE_PROGRAM);
  if (geteuid() == 0) {
    if (run_command("setpriv --help > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (run_command(nobody + "test -x " + quote_path(CDLISTPAGE_PROGRAM) + " -a -r " +
                    quote(tree_.string())) != 0) {
      GTEST_SKIP() << "the user nobody cannot reach the program and the scratch tree";
    }
    as_user = nobody + as_user;
  }
  write_file("old.htm", "the old page");
  RunResult result =
      this->result(run_command(as_user + " " + quote(tree_.string()) + " - " + redirections("")));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "cdlistpage: " + tree_path("Locked") + ": Permission denied\n");
  EXPECT_EQ(result.out, page_with({"Beta", "Locked", "song.mp3"}));

  result = this->result(run_command(as_user + " " + quote((tree_ / "Locked").string()) +
                                    " old.htm " + redirections("")));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: " + (tree_ / "Locked").string() + ": Permission denied\n");
  EXPECT_EQ(read_file("old.htm"), "the old page");
}
#endif

}  // namespace
