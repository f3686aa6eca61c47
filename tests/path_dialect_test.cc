// The full paths of dir /s /b and find: each entry's folder, and its type
// from the lines after it or from its name.
#include "listing/path_dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "listing/folder_set.h"
#include "told_lines.h"

namespace {

using Told = std::vector<std::string>;

/// What the lines of a listing of full paths tell, its folders those that
/// its lines name, read back from the listing as the records read them.
Told told_paths(std::string_view listing) {
  const FolderSet::FolderOfLine read_back = [listing](std::uint64_t line_at, std::string& folder) {
    folder.assign(path_folder(TextLines(listing, line_at).next().value_or("")));
    return true;
  };
  FolderSet folders(listing.size());
  for (TextLines lines(listing);;) {
    const std::size_t line_at = lines.at();
    const std::optional<std::string_view> line = lines.next();
    if (!line) break;
    const std::string_view folder = path_folder(*line);
    if (!folder.empty()) {
      EXPECT_TRUE(folders.add(folder, FolderSet::hash_of(folder), line_at, read_back));
    }
  }
  const PathDialect dialect;
  const PathDialect::IsFolder is_folder = [&](std::string_view path) {
    return folders.contains(path, read_back);
  };
  Told told;
  for (TextLines lines(listing); const std::optional<std::string_view> line = lines.next();) {
    ListingLine read;
    dialect.read_path(*line, is_folder, read);
    if (read.kind == LineKind::entry) told.push_back(told_text(read));
  }
  return told;
}

TEST(PathDialect, DirSBGivesEachPathsFolderAndTellsFoldersByTheLinesUnderThem) {
  // dir /s /b lists a folder's entries before those of its subfolders: D:\Jazz
  // is told a folder only by a line far after its own.
  EXPECT_EQ(told_paths("D:\\Extras\r\nD:\\Jazz\r\nD:\\readme.txt\r\n\r\n"
                       "D:\\Jazz\\01 - Blue.mp3\r\nD:\\Jazz\\Live\\\r\n"),
            (Told{"D:\\|Extras||||", "D:\\|Jazz|folder|||", "D:\\|readme.txt|file|||",
                  "D:\\Jazz|01 - Blue.mp3|file|||", "D:\\Jazz|Live||||"}));
  EXPECT_EQ(told_paths("\\\\server\\share\\x.mp3\n\\\\server\\share\\.cfg\n"),
            (Told{"\\\\server\\share|x.mp3|file|||", "\\\\server\\share|.cfg||||"}));
}

TEST(PathDialect, FindGivesItsStartingFolderAsAnEntryToo) {
  EXPECT_EQ(told_paths(".\n./Jazz\n./Jazz/a b.mp3\n./x\n"),
            (Told{"|.|folder|||", ".|Jazz|folder|||", "./Jazz|a b.mp3|file|||", ".|x||||"}));
  EXPECT_EQ(told_paths("/media/cdrom\n/media/cdrom/a.mp3\n/b.txt\n"),
            (Told{"/media|cdrom|folder|||", "/media/cdrom|a.mp3|file|||", "/|b.txt|file|||"}));
}

TEST(PathDialect, AFolderListedAfterWhatItHoldsIsAFolderAndItsNameInOtherCaseIsNot) {
  // find -depth lists a folder after what it holds: ./Jazz is told a folder
  // by lines before its own; ./jazz, its name in other case, is not.
  EXPECT_EQ(told_paths("./Jazz/Live/a.mp3\n./Jazz/Live\n./Jazz/b.mp3\n./Jazz\n./jazz\n./Live\n"),
            (Told{"./Jazz/Live|a.mp3|file|||", "./Jazz|Live|folder|||", "./Jazz|b.mp3|file|||",
                  ".|Jazz|folder|||", ".|jazz||||", ".|Live||||"}));
}

TEST(PathDialect, WithoutFoldersOrOfTheNamesOnlyNoPathIsAFolder) {
  const CodePage utf8{CodePage::Kind::utf8, nullptr};
  Told told;
  for (PathDialect dialect : {PathDialect(), PathDialect(EntryFields::names)}) {
    for (const char* line : {"D:\\Jazz", "D:\\Jazz\\a.mp3"}) {
      ListingLine read;
      ASSERT_TRUE(dialect.read(line, utf8, read));
      told.push_back(told_text(read));
    }
  }
  EXPECT_EQ(told, (Told{"D:\\|Jazz||||", "D:\\Jazz|a.mp3|file|||", "|Jazz||||", "|a.mp3|file|||"}));
}

TEST(PathDialect, FullPathsAreThoseOfADriveAShareTheRootOrFindsStart) {
  for (const char* path : {"D:\\x", "d:\\", "\\\\srv\\x", "/media", ".", "./x"}) {
    EXPECT_TRUE(is_full_path(path)) << path;
  }
  for (const char* text : {"D:x", "\\x", "//comment", "/* note */", "/ x", "..", ".x", "x/y"}) {
    EXPECT_FALSE(is_full_path(text)) << text;
  }
}

}  // namespace
