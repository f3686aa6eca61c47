/*
 * Builds small folder trees on disk, walks them and compares what comes out, line by line, with
 * what was made. A test fills the scratch root through the fixture, then walk_lines opens a
 * FolderWalk, sends its batches through the record pipeline and turns records and warnings alike
 * into lines of one list, so that their order is tested along with their content. Lines of files
 * and folders end in a time, so a test that compares a folder's line must give that folder the
 * fixed time after the last change inside it. Folders whose rights are taken away go into a list,
 * from which the teardown restores them before it removes the tree.
 */
#include "records/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_times.h"
#include "output/page_stream.h"
#include "pipeline/record_pipeline.h"
#include "record_lines.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

/// A name with characters that markup and URLs give meanings to; Windows
/// allows no `<` in a name.
#ifdef _WIN32
constexpr char MARKUP_NAME[] = "b&c#%.mp3";
#else
constexpr char MARKUP_NAME[] = "b&<c.mp3";
#endif

/// The time every file of the scratch tree is given, in local time.
constexpr LocalMinute MODIFIED{2001, 2, 3, 16, 5};
// MODIFIED as time_text writes it, with month, day, hour and minute padded to two digits; the two
// must change together.
constexpr char MODIFIED_TEXT[] = "2001-02-03T16:05";

// A failed assertion here leaves only this function: the test is marked as failed but runs on.
void set_modified(const fs::path& path) {
  ASSERT_TRUE(set_modified(path, MODIFIED)) << path;
}

// Copies through iterators because u8string yields std::string in C++17 but a string of char8_t
// from C++20 on.
std::string utf8_of(const fs::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path from_utf8(const std::string& text) {
  return fs::u8path(text);
}

std::string time_text(const std::optional<Timestamp>& time) {
  if (!time) return "no time";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", time->year, time->month, time->day,
                time->hour, time->minute);
  return text;
}

/// Each record of a walk as one line of text, and each warning as a line
/// beginning with "warning".
struct WalkLines {
  std::vector<std::string> lines;
  // Set by walk_lines in either case; when false, entries stays 0 and lines holds at most
  // warnings.
  bool opened;
  std::size_t entries = 0;  // as the walk's writing counts them
};

/// The line of one record of a walk.
std::string walk_line(const Record& record) {
  if (const auto* disc = std::get_if<Disc>(&record)) {
    return "disc " + std::string(disc->listing) + " | " + std::string(disc->name);
  }
  if (const auto* folder_record = std::get_if<Folder>(&record)) {
    return "folder " + std::string(folder_record->path);
  }
  // Whatever is neither a disc, a folder nor an entry is taken for the end of the records.
  const auto* entry = std::get_if<Entry>(&record);
  if (!entry) return "end";
  // The type's numeric value picks the word, so the words must stand in the order of EntryType's
  // values.
  const char* const types[] = {"file", "folder", "link"};
  std::string line =
      std::string(types[static_cast<int>(entry->type)]) + " " + std::string(entry->name);
  // Tests whether there is a size, not whether it is zero: an empty file reads "_under 0", a
  // folder gets no number.
  if (entry->size) line += " " + std::to_string(*entry->size);
  // The tests give links no fixed time, so a link's line leaves its time out rather than compare
  // the moment it was made.
  if (entry->type != EntryType::link) line += " " + time_text(entry->modified);
  if (!entry->target.empty()) line += " -> " + std::string(entry->target);
  return line;
}

/// The walk of `folder` as the run writes it: its batches' rows written and
/// taken through the pipeline, each record as it is taken.
WalkLines walk_lines(const std::string& folder, const std::vector<FileIdentity>& left_out = {},
                     const ThreadStarter& start_helper = start_thread) {
  WalkLines result;
  FolderWalk walk(
      folder, "the listing",
      [&](std::string_view path, std::string_view reason) {
        result.lines.push_back("warning " + std::string(path) + ": " + std::string(reason));
      },
      start_helper);
  // The files to leave out are named between opening and the first batch, so that they are known
  // before any entry is written.
  result.opened = walk.open();
  if (!result.opened) return result;
  for (const FileIdentity& file : left_out) walk.leave_out(file);
  // The page's own text is dropped; the lines come from the writer's callback, which gets each
  // record as it is taken.
  PageStream page([](std::string_view) { return true; }, 64);
  RecordLineWriter writer([&](const Record& record) { result.lines.push_back(walk_line(record)); });
  writer.begin();
  result.entries = write_batches(walk, writer, page, [](const FolderWalk&) {});
  writer.end();
  return result;
}

/// A scratch folder for one test, removed after it.
class FolderWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    // The last name of the root is what the disc record shows. Its parent belongs to the test too
    // and has room for things beside the tree, such as a link to it.
    root_ = scratch_folder_path("cdlistpage-walk-") / "Disc One";
    fs::create_directories(root_);
  }
  void TearDown() override {
#ifndef _WIN32
    // Without its rights back, a locked folder that holds something could not be emptied, and the
    // scratch tree would stay behind.
    for (const fs::path& locked : locked_) chmod(locked.c_str(), 0755);
#endif
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    fs::remove_all(root_.parent_path(), ignored);
  }

  // Makes missing parents too, but sets no times: later changes inside the folder would overwrite
  // them.
  fs::path make_folder(const std::string& relative) {
    const fs::path folder = root_ / from_utf8(relative);
    fs::create_directories(folder);
    return folder;
  }

  fs::path make_file(const std::string& relative, std::size_t size) {
    const fs::path file = root_ / from_utf8(relative);
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so its last write comes
    // before the time is set and cannot change it again.
    std::ofstream(file, std::ios::binary) << std::string(size, 'x');
    set_modified(file);
    return file;
  }

  // Joins as plain text, so a deeper relative path must already use PATH_SEPARATOR; an empty one
  // gives the root without a separator at its end.
  std::string full(const std::string& relative = "") const {
    std::string path = utf8_of(root_);
    if (!relative.empty()) path += PATH_SEPARATOR + relative;
    return path;
  }

  fs::path root_;
  // Folders whose rights a test took away, for TearDown to restore.
  std::vector<fs::path> locked_;
};

TEST_F(FolderWalkTest, RecordsComeInTheOrderOfDirS) {
  make_folder("Zed/deep");
  make_folder("Beta/empty");
  make_file("alpha.txt", 3);
  make_file(MARKUP_NAME, 10);
  make_file("_under", 0);
  make_file("\xC3\x9Cn\xC3\xAF c\xC3\xB6\x64\xC3\xA9 \xE9\x9F\xB3.mp3", 7);
  make_file("Beta/song.mp3", 5);
  make_file("Zed/deep/file.txt", 1);
  make_file("Zed/Apple", 2);
  // Making an entry changes the time of the folder around it, so the folders get theirs once the
  // tree is complete.
  for (const char* folder : {"Zed/deep", "Zed", "Beta/empty", "Beta"}) set_modified(root_ / folder);
  const std::string time = MODIFIED_TEXT;
  // Files and folders are sorted together as if in upper case: & comes before E, so the markup
  // name precedes Beta, and _ comes after Z. A folder's entries are all listed before its first
  // subfolder is headed, and Beta's subfolders come before Zed.
  const std::vector<std::string> expected = {
      "disc the listing | Disc One",
      "folder " + full(),
      "file alpha.txt 3 " + time,
      "file " + std::string(MARKUP_NAME) + " 10 " + time,
      "folder Beta " + time,
      "folder Zed " + time,
      "file _under 0 " + time,
      "file \xC3\x9Cn\xC3\xAF c\xC3\xB6\x64\xC3\xA9 \xE9\x9F\xB3.mp3 7 " + time,
      "folder " + full("Beta"),
      "folder empty " + time,
      "file song.mp3 5 " + time,
      "folder " + full(std::string("Beta") + PATH_SEPARATOR + "empty"),
      "folder " + full("Zed"),
      "file Apple 2 " + time,
      "folder deep " + time,
      "folder " + full(std::string("Zed") + PATH_SEPARATOR + "deep"),
      "file file.txt 1 " + time,
      "end",
  };
  const WalkLines walk = walk_lines(utf8_of(root_));
  ASSERT_TRUE(walk.opened);
  EXPECT_EQ(walk.lines, expected);
}

// More folders than are read ahead at once, two levels deep and one deeper,
// made in the reverse of their order: every helper's folder must wait for its
// turn, whether all helpers start, one, or none.
TEST_F(FolderWalkTest, ManyFoldersComeInOrderWhateverHelpersStart) {
  const std::string time = MODIFIED_TEXT;
  const std::string sep(1, PATH_SEPARATOR);
  // The leading zero makes the order of the names that of the numbers: "Dir 02" sorts before "Dir
  // 10". The subfolders stop at 5 and need none.
  const auto dir_name = [](int i) {
    return "Dir " + std::string(i < 10 ? "0" : "") + std::to_string(i);
  };
  const auto sub_name = [](int i) { return "Sub " + std::to_string(i); };
  // Makes 12 folders with 6 subfolders each and one Deep in every Sub 0, which is 96 folders below
  // the root.
  for (int dir = 11; dir >= 0; --dir) {
    for (int sub = 5; sub >= 0; --sub) {
      const std::string folder = dir_name(dir) + sep + sub_name(sub);
      make_file(folder + sep + "song 2.mp3", 2);
      make_file(folder + sep + "song 1.mp3", 1);
      if (sub == 0) make_file(folder + sep + "Deep" + sep + "deep.mp3", 3);
      if (sub == 0) set_modified(root_ / from_utf8(folder + sep + "Deep"));
      set_modified(root_ / from_utf8(folder));
    }
    // Only now is nothing more made in this folder, so its time will last.
    set_modified(root_ / from_utf8(dir_name(dir)));
  }
  std::vector<std::string> expected = {"disc the listing | Disc One", "folder " + full()};
  for (int dir = 0; dir < 12; ++dir) expected.push_back("folder " + dir_name(dir) + " " + time);
  for (int dir = 0; dir < 12; ++dir) {
    expected.push_back("folder " + full(dir_name(dir)));
    for (int sub = 0; sub < 6; ++sub) expected.push_back("folder " + sub_name(sub) + " " + time);
    for (int sub = 0; sub < 6; ++sub) {
      const std::string folder = dir_name(dir) + sep + sub_name(sub);
      expected.push_back("folder " + full(folder));
      if (sub == 0) expected.push_back("folder Deep " + time);
      expected.push_back("file song 1.mp3 1 " + time);
      expected.push_back("file song 2.mp3 2 " + time);
      // Deep sorts before the songs as an entry, but its own content follows them and comes before
      // Sub 1.
      if (sub == 0) {
        expected.push_back("folder " + full(folder + sep + "Deep"));
        expected.push_back("file deep.mp3 3 " + time);
      }
    }
  }
  expected.push_back("end");

  // Counts the requests for a thread, refused ones included. The lambda holds it by reference, so
  // copies of the starter count here as well.
  std::size_t started = 0;
  const ThreadStarter only_one = [&](const std::function<void()>& work) {
    // An empty std::thread stands for a helper that could not be started.
    return started++ == 0 ? std::thread(work) : std::thread();
  };
  const ThreadStarter none = [](const std::function<void()>&) { return std::thread(); };
  for (const ThreadStarter& start : {ThreadStarter(start_thread), only_one, none}) {
    const WalkLines walk = walk_lines(utf8_of(root_), {}, start);
    ASSERT_TRUE(walk.opened);
    EXPECT_EQ(walk.lines, expected);
  }
  // Each processor but the walk's own asks for a helper: the first started,
  // the next refused, and no more asked for.
  EXPECT_EQ(started, std::min<std::size_t>(helping_threads() - 1, 2));
}

// Folders of more entries than a helper reads ahead of the walk, and smaller
// ones between and below them.
TEST_F(FolderWalkTest, BigFoldersComeWholeAndInOrder) {
  constexpr int SONGS = 1100;
  const std::string time = MODIFIED_TEXT;
  const std::string sep(1, PATH_SEPARATOR);
  // Four digits keep the order of the text that of the numbers: "song 0999.mp3" comes before "song
  // 1000.mp3".
  const auto song = [](int i) {
    char name[32];
    std::snprintf(name, sizeof name, "song %04d.mp3", i);
    return std::string(name);
  };
  std::vector<std::string> expected = {"disc the listing | Disc One", "folder " + full()};
  for (const char* big : {"Big 1", "Big 2", "Big 3"}) {
    expected.push_back("folder " + std::string(big) + " " + time);
  }
  for (const char* big : {"Big 1", "Big 2", "Big 3"}) {
    expected.push_back("folder " + full(big));
    // Small precedes the songs because M sorts before O.
    expected.push_back("folder Small " + time);
    for (int i = 0; i < SONGS; ++i) {
      make_file(big + sep + song(i), 1);
      expected.push_back("file " + song(i) + " 1 " + time);
    }
    make_file(big + sep + "Small" + sep + "one.mp3", 2);
    set_modified(root_ / big / "Small");
    // Set after the songs and Small were made, since each of them changed this folder's time.
    set_modified(root_ / big);
    expected.push_back("folder " + full(big + sep + "Small"));
    expected.push_back("file one.mp3 2 " + time);
  }
  expected.push_back("end");
  const ThreadStarter none = [](const std::function<void()>&) { return std::thread(); };
  for (const ThreadStarter& start : {ThreadStarter(start_thread), none}) {
    EXPECT_EQ(walk_lines(utf8_of(root_), {}, start).lines, expected);
  }
  // A big folder comes in several batches, each of a bounded size, so that
  // the rows held for one stay small.
  FolderWalk walk(utf8_of(root_), "the listing", [](std::string_view, std::string_view) {});
  // This walk takes the batches directly, without the pipeline, to see their sizes.
  ASSERT_TRUE(walk.open());
  RecordBatch batch;
  std::size_t batches = 0, entries = 0;
  while (walk.next_batch(batch)) {
    EXPECT_LE(batch.entries.size(), FolderWalk::BATCH_ENTRIES);
    ++batches;
    entries += batch.entries.size();
  }
  // Each big folder gives 1100 songs, Small and the one.mp3 within it, 1102 entries; three times
  // that and the three big folders in the root make 3309.
  EXPECT_EQ(entries, 3 * (SONGS + 2) + 3);
  // One batch for the root, then three for each big folder: two for its own 1101 entries and one
  // for Small, 10 in all.
  EXPECT_EQ(batches, 1 + 3 * 3);
}

TEST_F(FolderWalkTest, AnEmptyFolderIsADiscWithOneFolder) {
  const WalkLines walk = walk_lines(utf8_of(root_));
  ASSERT_TRUE(walk.opened);
  EXPECT_EQ(walk.lines,
            (std::vector<std::string>{"disc the listing | Disc One", "folder " + full(), "end"}));
}

TEST_F(FolderWalkTest, AFolderThatIsNoneCannotBeOpened) {
  make_file("song.mp3", 1);
  // An existing file is refused just as a missing path is.
  EXPECT_FALSE(walk_lines(full("song.mp3")).opened);
  EXPECT_FALSE(walk_lines(full("missing")).opened);
}

TEST_F(FolderWalkTest, TheFolderGivenAsRelativeIsHeadedByItsFullPath) {
  make_file("a", 1);
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  const WalkLines walk = walk_lines(".");
  // The current folder belongs to the whole process, so it is put back before the assertions,
  // which may leave the test early, and before the teardown removes the scratch folder.
  fs::current_path(previous);
  ASSERT_TRUE(walk.opened);
  ASSERT_EQ(walk.lines.size(), 4u);
  // The name comes from the full path, not from the "." that was given.
  EXPECT_EQ(walk.lines[0], "disc the listing | Disc One");
  EXPECT_EQ(walk.lines[1], "folder " + full());
}

TEST_F(FolderWalkTest, LeftOutFilesAreNeverListed) {
  // The page sorts between other.htm and zz.htm, so the test also shows that the entries on both
  // sides of a left out file remain.
  const fs::path page = make_file("Beta/page.htm", 4);
  make_file("Beta/other.htm", 4);
  make_file("Beta/zz.htm", 4);
  File page_file;
  ASSERT_TRUE(page_file.open_for_reading(utf8_of(page)));
  // The file is recognised by its identity, taken from the open file, not by its path.
  const std::optional<FileIdentity> identity = page_file.identity();
  ASSERT_TRUE(identity);
  const WalkLines walk = walk_lines(utf8_of(root_), {*identity});
  ASSERT_TRUE(walk.opened);
  // The disc, the root, Beta as an entry, Beta as a folder, two files and the end. The entry Beta
  // at index 2 is not compared, as its time was never set.
  ASSERT_EQ(walk.lines.size(), 7u);
  // Beta and the two files: a file left out is not counted either.
  EXPECT_EQ(walk.entries, 3u);
  EXPECT_EQ(walk.lines[3], "folder " + full("Beta"));
  EXPECT_EQ(walk.lines[4], std::string("file other.htm 4 ") + MODIFIED_TEXT);
  EXPECT_EQ(walk.lines[5], std::string("file zz.htm 4 ") + MODIFIED_TEXT);
}

TEST_F(FolderWalkTest, LinksAreListedNotFollowedButTheFolderGivenIsFollowed) {
  make_folder("Beta/inner");
  make_file("Beta/inner/song.mp3", 3);
  // Symbolic links need rights that a Windows user may not have.
  std::error_code no_links;
  fs::create_directory_symlink("..", root_ / "Beta/inner/up", no_links);  // a loop, if followed
  // The calls below would throw where links are not allowed, so the first link, made with an error
  // code, decides whether the test goes on.
  if (no_links) GTEST_SKIP() << "no symbolic links here: " << no_links.message();
  fs::create_symlink("song.mp3", root_ / "Beta/inner/again.mp3");  // a link to a file
  fs::create_symlink("nowhere", root_ / "Beta/inner/dangling");    // a link to nothing
  fs::create_directory_symlink(root_ / "Beta", root_.parent_path() / "link to beta");
  // Making the links changed this folder's time, so it is set after them.
  set_modified(root_ / "Beta/inner");
  const std::string time = MODIFIED_TEXT;
  const WalkLines walk = walk_lines(utf8_of(root_.parent_path() / "link to beta"));
  ASSERT_TRUE(walk.opened);
  const std::string beta = utf8_of(root_.parent_path() / "link to beta");
  // The paths keep the name of the link that was given instead of the folder it leads to. Targets
  // appear as they were stored, even where nothing is there.
  EXPECT_EQ(walk.lines, (std::vector<std::string>{
                            "disc the listing | link to beta",
                            "folder " + beta,
                            "folder inner " + time,
                            "folder " + beta + PATH_SEPARATOR + "inner",
                            "link again.mp3 -> song.mp3",
                            "link dangling -> nowhere",
                            "file song.mp3 3 " + time,
                            "link up -> ..",
                            "end",
                        }));
}

#ifdef _WIN32
TEST_F(FolderWalkTest, HiddenAndSystemEntriesAreLeftOut) {
  make_file("desktop.ini", 1);
  make_file("Thumbs.db", 1);
  make_folder("Hidden folder");
  // The song has no hidden attribute of its own; it must be missing because its folder is not
  // entered.
  make_file("Hidden folder/song.mp3", 1);
  make_file("visible.mp3", 2);
  SetFileAttributesW((root_ / "desktop.ini").wstring().c_str(), FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesW((root_ / "Thumbs.db").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((root_ / "Hidden folder").wstring().c_str(),
                     FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
  const WalkLines walk = walk_lines(utf8_of(root_));
  ASSERT_TRUE(walk.opened);
  EXPECT_EQ(walk.lines, (std::vector<std::string>{
                            "disc the listing | Disc One",
                            "folder " + full(),
                            std::string("file visible.mp3 2 ") + MODIFIED_TEXT,
                            "end",
                        }));
}
#else
TEST_F(FolderWalkTest, HiddenNamesAreLeftOutAndOtherBytesReadAsUtf8) {
  make_file(".hidden", 1);
  make_folder(".git");
  make_file(".git/config", 1);
  // Each broken place becomes one U+FFFD: the byte FF, the E9 that a t follows instead of the rest
  // of its sequence, and the C3 at the end, three in all.
  make_file("bad\xFF name \xE9t\xC3", 2);  // a stray byte, and a sequence cut short
  make_file("\xC3\xA9t\xC3\xA9", 3);
  const std::string time = MODIFIED_TEXT;
  const WalkLines walk = walk_lines(utf8_of(root_));
  ASSERT_TRUE(walk.opened);
  EXPECT_EQ(walk.lines, (std::vector<std::string>{
                            "disc the listing | Disc One",
                            "folder " + full(),
                            "file bad\xEF\xBF\xBD name \xEF\xBF\xBDt\xEF\xBF\xBD 2 " + time,
                            "file \xC3\xA9t\xC3\xA9 3 " + time,
                            "end",
                        }));
}

TEST_F(FolderWalkTest, NamesThatDifferInCaseAloneFollowTheirBytes) {
  for (const char* name : {"b", "a", "B", "A", "[", "_", "~"}) make_file(name, 1);
  const WalkLines walk = walk_lines(utf8_of(root_));
  ASSERT_TRUE(walk.opened);
  std::vector<std::string> names;
  // Skips the disc and folder lines in front and the end line behind; the name is the one
  // character after "file ".
  for (std::size_t i = 2; i + 1 < walk.lines.size(); ++i)
    names.push_back(walk.lines[i].substr(5, 1));
  // As upper case letters, a and b sort before [ and _, which ASCII puts between
  // the upper and the lower case.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "B", "b", "[", "_", "~"}));
}

TEST_F(FolderWalkTest, AFolderThatCannotBeReadIsWarnedOfAndTheWalkGoesOn) {
  make_folder("Beta");
  make_folder("Locked/inside");
  make_file("Zed", 1);
  make_file("Beta/song.mp3", 1);
  set_modified(root_ / "Beta");
  set_modified(root_ / "Locked");
  const std::string time = MODIFIED_TEXT;
  // The root can be read, so Locked still appears as an entry there. The warning then stands where
  // its folder line would be, and nothing of what it holds is listed.
  const std::vector<std::string> expected = {
      "disc the listing | Disc One",
      "folder " + full(),
      "folder Beta " + time,
      "folder Locked " + time,
      "file Zed 1 " + time,
      "folder " + full("Beta"),
      "file song.mp3 1 " + time,
      "warning " + full("Locked") + ": Permission denied",
      "end",
  };
  // Comes after everything inside is made, because the lock would keep an ordinary user from
  // making it.
  ASSERT_EQ(chmod((root_ / "Locked").c_str(), 0), 0);
  locked_.push_back(root_ / "Locked");
  if (geteuid() != 0) {
    EXPECT_EQ(walk_lines(utf8_of(root_)).lines, expected);
    // Given as the folder to walk, a locked folder fails to open, where below the root it only
    // causes a warning.
    EXPECT_FALSE(walk_lines(full("Locked")).opened);
    return;
  }
  // The superuser reads every folder: the walk runs as the user nobody, who
  // may reach the scratch tree but not the locked folder.
  for (fs::path folder = root_; folder != fs::temp_directory_path();
       folder = folder.parent_path()) {
    // Goes upwards from the root, so Locked keeps its lock. The scratch folder must lie below the
    // temporary folder, since reaching that is what ends the loop.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  }
  // The block runs in a child process, so the test itself keeps its rights for the teardown. The
  // group is changed first, because after setuid the process may no longer do so. Status 2 means
  // that the user could not be changed, 1 that the lines differ or Locked could be opened; the
  // lines go to the error stream to show in a failure. The empty pattern accepts whatever is
  // written there.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) std::exit(2);
        const std::vector<std::string> lines = walk_lines(utf8_of(root_)).lines;
        for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
        std::exit(lines == expected && !walk_lines(full("Locked")).opened ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
