// The folder set of a listing of full paths: exact paths only, through the
// folders remembered between calls, the table's growth and a merge of parts.
#include "listing/folder_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(FolderSet, HoldsEachPathByteForByteAndNoneBesides) {
  FolderSet set;
  EXPECT_FALSE(set.contains("D:\\Music", '\\'));
  set.add("D:\\Music", '\\');
  set.add("D:\\", '\\');
  set.add("/", '/');
  set.add("\\", '/');
  set.add("Jazz", '/');
  const std::pair<const char*, char> held[] = {
      {"D:\\Music", '\\'}, {"D:\\", '\\'}, {"/", '/'}, {"\\", '/'}, {"Jazz", '/'}};
  for (const auto& [path, separator] : held) EXPECT_TRUE(set.contains(path, separator)) << path;
  const std::pair<const char*, char> not_held[] = {
      {"D:\\music", '\\'},        // names are compared exactly
      {"D:\\Musi", '\\'},         // a name's beginning
      {"D:\\Music\\", '\\'},      // an empty last name is a name of its own
      {"D:\\\\Music", '\\'},      // so is an empty one between two separators
      {"D:", '\\'},               // a folder on the path of one, not added
      {"D:\\Music\\Jazz", '\\'},  // a folder under one
      {"D:/Music", '/'},          // the same names parted by another separator
      {"", '/'},                  // the empty name that "/" begins with
      {"Jazz", '\\'},             // a name with no folder, of the other separator
      {"Jazz/", '/'}};
  for (const auto& [path, separator] : not_held)
    EXPECT_FALSE(set.contains(path, separator)) << path;
  EXPECT_EQ(set.size(), 5u);
  set.add("D:\\Music", '\\');
  set.add("D:\\", '\\');
  EXPECT_EQ(set.size(), 5u);
}

TEST(FolderSet, AFolderAddedAfterItsFolderWasLookedUpIsFound) {
  // The folder of the last lookup is remembered, found or not: a folder added
  // since must not be missed through it.
  FolderSet set;
  set.add("D:\\A", '\\');
  EXPECT_FALSE(set.contains("D:\\A\\B\\x", '\\'));
  set.add("D:\\A\\B\\x", '\\');
  EXPECT_TRUE(set.contains("D:\\A\\B\\x", '\\'));
  EXPECT_FALSE(set.contains("D:\\A\\B\\y", '\\'));
  EXPECT_FALSE(set.contains("D:\\A\\B", '\\'));
}

/// A random path of names of a few letters and separators of both kinds, so
/// that paths share folders, and empty names and the other separator occur.
std::string random_path(std::mt19937& random) {
  static constexpr char BYTES[] = "ab\\/";
  std::string path(1 + random() % 12, ' ');
  for (char& byte : path) byte = BYTES[random() % 4];
  return path;
}

TEST(FolderSet, AgreesWithASetOfWholePathsThroughGrowthAndMerges) {
  std::mt19937 random(29);
  std::set<std::pair<char, std::string>> whole;
  std::vector<FolderSet> parts(3);
  FolderSet one;
  for (int i = 0; i < 30000; ++i) {
    const std::string path = random_path(random);
    const char separator = random() % 2 ? '\\' : '/';
    whole.emplace(separator, path);
    one.add(path, separator);
    parts[static_cast<std::size_t>(i) * parts.size() / 30000].add(path, separator);
  }
  FolderSet joined = parts[0];
  joined.merge(parts[1]);
  joined.merge(parts[2]);
  joined.merge(parts[1]);  // a part joined twice adds nothing
  EXPECT_EQ(one.size(), whole.size());
  EXPECT_EQ(joined.size(), whole.size());
  for (int i = 0; i < 30000; ++i) {
    const std::string path = random_path(random);
    const char separator = random() % 2 ? '\\' : '/';
    const bool held = whole.count({separator, path}) != 0;
    ASSERT_EQ(one.contains(path, separator), held) << path << ' ' << separator;
    ASSERT_EQ(joined.contains(path, separator), held) << path << ' ' << separator;
  }
}

TEST(FolderSet, ManyFoldersOfAListingAreEachFoundAndTheirFilesNot) {
  // Folder by folder as dir /s /b lists them, deep enough for the table to
  // grow many times under the remembered folders.
  FolderSet set;
  std::vector<std::string> folders;
  for (int artist = 0; artist < 300; ++artist) {
    const std::string top = "D:\\Artist " + std::to_string(artist);
    folders.push_back(top);
    for (int album = 0; album < 40; ++album)
      folders.push_back(top + "\\Album " + std::to_string(album));
  }
  for (const std::string& folder : folders) set.add(folder, '\\');
  EXPECT_EQ(set.size(), folders.size());
  for (const std::string& folder : folders) {
    ASSERT_TRUE(set.contains(folder, '\\')) << folder;
    ASSERT_FALSE(set.contains(folder + "\\01.mp3", '\\')) << folder;
    ASSERT_FALSE(set.contains(folder + " ", '\\')) << folder;
  }
}

TEST(FolderSet, NamesAsLongAsTheArenaPiecesAndLongerKeepTheirBytes) {
  // Names that fill a piece of the arena to its last byte, pass it, or come
  // empty right after a full one (the last one too), each with its neighbours.
  FolderSet set;
  std::vector<std::string> folders;
  for (const std::size_t size : {65535u, 1u, 65536u, 0u, 70000u, 3u, 65533u, 0u, 2u, 131072u, 5u}) {
    folders.push_back("/m/" + std::string(size, static_cast<char>('a' + folders.size())));
  }
  folders.push_back("/m/" + std::string(65531, 'l') +
                    "/");  // the last name, empty, after a full piece
  for (const std::string& folder : folders) set.add(folder, '/');
  FolderSet copied = set;
  copied.add("/m/after the copy", '/');
  for (FolderSet* held : {&set, &copied}) {
    EXPECT_EQ(held->size(), folders.size() - 1 + (held == &copied))
        << "the two empty names are one";
    for (const std::string& folder : folders) {
      ASSERT_TRUE(held->contains(folder, '/')) << folder.size();
      ASSERT_FALSE(held->contains(folder + "a", '/')) << folder.size();
      if (folder.size() > 4) {  // "/m/", one byte less than "/m/b", is a folder
        ASSERT_FALSE(held->contains(folder.substr(0, folder.size() - 1), '/')) << folder.size();
      }
    }
  }
  EXPECT_TRUE(copied.contains("/m/after the copy", '/'));
  EXPECT_FALSE(set.contains("/m/after the copy", '/'));
}

}  // namespace
