// The full paths of dir /s /b and find: each entry's folder, and its type
// from the lines after it or from its name.
#include "listing/path_dialect.h"

#include <gtest/gtest.h>

#include "told_lines.h"

namespace {

using Told = std::vector<std::string>;

TEST(PathDialect, DirSBGivesEachPathsFolderAndTellsFoldersByTheLinesUnderThem) {
  // dir /s /b lists a folder's entries before those of its subfolders: D:\Jazz
  // is told a folder only by a line far after its own.
  EXPECT_EQ(told_lines(ListingKind::paths,
                       "D:\\Extras\r\nD:\\Jazz\r\nD:\\readme.txt\r\n\r\n"
                       "D:\\Jazz\\01 - Blue.mp3\r\nD:\\Jazz\\Live\\\r\n"),
            (Told{"D:\\|Extras||||", "D:\\|Jazz|folder|||", "D:\\|readme.txt|file|||",
                  "D:\\Jazz|01 - Blue.mp3|file|||", "D:\\Jazz|Live||||"}));
  EXPECT_EQ(told_lines(ListingKind::paths, "\\\\server\\share\\x.mp3\n\\\\server\\share\\.cfg\n"),
            (Told{"\\\\server\\share|x.mp3|file|||", "\\\\server\\share|.cfg||||"}));
}

TEST(PathDialect, FindGivesItsStartingFolderAsAnEntryToo) {
  EXPECT_EQ(told_lines(ListingKind::paths, ".\n./Jazz\n./Jazz/a b.mp3\n./x\n"),
            (Told{"|.|folder|||", ".|Jazz|folder|||", "./Jazz|a b.mp3|file|||", ".|x||||"}));
  EXPECT_EQ(told_lines(ListingKind::paths, "/media/cdrom\n/media/cdrom/a.mp3\n/b.txt\n"),
            (Told{"/media|cdrom|folder|||", "/media/cdrom|a.mp3|file|||", "/|b.txt|file|||"}));
}

TEST(PathDialect, PartsSurveyedApartAndJoinedTellTheFoldersOfTheWholeListing) {
  // find -depth lists a folder after what it holds: ./Jazz is told a folder
  // by a line of the part before its own; ./jazz, its name in other case, is not.
  const std::string_view first = "./Jazz/Live/a.mp3\n./Jazz/Live\n";
  const std::string_view second = "./Jazz/b.mp3\n./Jazz\n./jazz\n./Live\n";
  PathDialect first_part, second_part;
  for (TextLines lines(first); const auto line = lines.next();) first_part.survey(*line);
  for (TextLines lines(second); const auto line = lines.next();) second_part.survey(*line);
  first_part.join(second_part);
  Told told;
  const CodePage utf8{CodePage::Kind::utf8, nullptr};
  for (const std::string_view part : {first, second}) {
    for (TextLines lines(part); const auto line = lines.next();) {
      ListingLine read;
      ASSERT_TRUE(first_part.read(*line, utf8, read));
      told.push_back(told_text(read));
    }
  }
  EXPECT_EQ(told, (Told{"./Jazz/Live|a.mp3|file|||", "./Jazz|Live|folder|||",
                        "./Jazz|b.mp3|file|||", ".|Jazz|folder|||", ".|jazz||||", ".|Live||||"}));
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
