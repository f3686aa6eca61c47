// The folder set of a listing of full paths: exact paths only, each held
// once however many lines name it, through the table's growth, read back from
// the lines that name them only where a lookup meets a folder of its hash.
#include "listing/folder_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

/// A listing whose every line names a folder, its whole text, and the set of
/// the folders of its lines, which counts the lines it reads back.
struct FolderLines {
  std::vector<std::string> lines;
  std::size_t reads = 0;
  FolderSet set{1 << 20};
  const FolderSet::FolderOfLine read_back = [this](std::uint64_t line_at, std::string& folder) {
    ++reads;
    if (line_at >= lines.size() || lines[line_at] == "unreadable") return false;
    folder = lines[line_at];
    return true;
  };

  /// Adds the folder `path` at a line of its own; false where reading back failed.
  bool add(const std::string& path) {
    lines.push_back(path);
    return set.add(path, FolderSet::hash_of(path), lines.size() - 1, read_back);
  }
  bool contains(const std::string& path) const { return set.contains(path, read_back); }
};

TEST(FolderSet, HoldsEachPathByteForByteOnceAndNoneBesides) {
  FolderLines folders;
  EXPECT_FALSE(folders.contains("D:\\Music"));
  for (const char* path : {"D:\\Music", "D:\\", "/", "\\", "Jazz", "D:\\Music", "D:\\"}) {
    ASSERT_TRUE(folders.add(path));
  }
  EXPECT_EQ(folders.set.size(), 5u);
  for (const char* path : {"D:\\Music", "D:\\", "/", "\\", "Jazz"}) {
    EXPECT_TRUE(folders.contains(path)) << path;
  }
  for (const char* path : {"D:\\music", "D:\\Musi", "D:\\Music\\", "D:\\\\Music",
                           "D:", "D:\\Music\\Jazz", "D:/Music", "", "Jazz/", "Jazz\\"}) {
    EXPECT_FALSE(folders.contains(path)) << path;
  }
}

TEST(FolderSet, AFolderNamedByManyLinesApartIsHeldOnce) {
  // A few folders, each added again and again, never twice in a row, as
  // lines far apart name it.
  FolderLines folders;
  const std::string names[] = {"D:\\A", "D:\\A\\B", "D:\\C"};
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(folders.add(names[i % 3]));
  EXPECT_EQ(folders.set.size(), 3u);
  for (const std::string& name : names) {
    EXPECT_TRUE(folders.contains(name));
    EXPECT_FALSE(folders.contains(name + "\\x.mp3"));
  }
}

/// A random path of names of a few letters and separators of both kinds, so
/// that paths share folders, and empty names and the other separator occur.
std::string random_path(std::mt19937& random) {
  static constexpr char BYTES[] = "ab\\/";
  std::string path(1 + random() % 12, ' ');
  for (char& byte : path) byte = BYTES[random() % 4];
  return path;
}

TEST(FolderSet, AgreesWithASetOfWholePathsAndReadsBackOnlyWhereAHashMeetsOne) {
  std::mt19937 random(29);
  std::set<std::string> whole;
  FolderLines folders;
  for (int i = 0; i < 30000; ++i) {
    const std::string path = random_path(random);
    whole.insert(path);
    ASSERT_TRUE(folders.add(path));
  }
  EXPECT_EQ(folders.set.size(), whole.size());
  std::size_t held = 0;
  folders.reads = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string path = random_path(random);
    const bool is_held = whole.count(path) != 0;
    held += is_held;
    ASSERT_EQ(folders.contains(path), is_held) << path;
  }
  // A path held is read back once; one not held, all but never.
  EXPECT_GE(folders.reads, held);
  EXPECT_LT(folders.reads, held + 30);
}

TEST(FolderSet, ALineThatCannotBeReadBackFailsTheAddingOrTheLookup) {
  // Added again after another, a folder is read back to tell it is one.
  FolderLines folders;
  ASSERT_TRUE(folders.add("D:\\A"));
  ASSERT_TRUE(folders.add("D:\\B"));
  folders.lines[0] = "unreadable";
  EXPECT_FALSE(folders.add("D:\\A"));
  EXPECT_FALSE(folders.contains("D:\\A"));
  EXPECT_TRUE(folders.contains("D:\\B"));
}

}  // namespace
