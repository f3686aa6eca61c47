// Windows tree /f and tree /f /a: the heading's volume, and each file and
// folder with its folder's full path, drawn with box characters or ASCII.
#include "listing/tree_dialect.h"

#include <gtest/gtest.h>

#include "told_lines.h"

namespace {

using Told = std::vector<std::string>;

/// A tree /f of D:, in UTF-8 box characters.
const std::string TREE =
    "Folder PATH listing for volume MUSIC\r\n"
    "Volume serial number is 2C17-09E4\r\n"
    "D:.\r\n"
    "\xE2\x94\x82   readme.txt\r\n"
    "\xE2\x94\x82   \r\n"
    "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80Jazz\r\n"
    "\xE2\x94\x82   \xE2\x94\x82   01 - Blue.mp3\r\n"
    "\xE2\x94\x82   \xE2\x94\x82\r\n"
    "\xE2\x94\x82   \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80Live\r\n"
    "\xE2\x94\x82           03 - Red.mp3\r\n"
    "\xE2\x94\x82\r\n"
    "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80Pop\r\n"
    "        04 -  Song.mp3\r\n"
    "\r\n";

// Each line reads folder, name, kind, then fields a tree leaves empty. The root `D:.` is told as
// `D:\`, and lines that hold only connectors tell nothing. Depth goes by columns of four
// characters: `03 - Red.mp3` starts after twelve, so it lies two folders below the root, in
// `D:\Jazz\Live`. The two spaces in `04 -  Song.mp3` must survive.
const Told TREE_TOLD = {"volume MUSIC",
                        "serial 2C17-09E4",
                        "D:\\|readme.txt|file|||",
                        "D:\\|Jazz|folder|||",
                        "D:\\Jazz|01 - Blue.mp3|file|||",
                        "D:\\Jazz|Live|folder|||",
                        "D:\\Jazz\\Live|03 - Red.mp3|file|||",
                        "D:\\|Pop|folder|||",
                        "D:\\Pop|04 -  Song.mp3|file|||"};

/// The same tree as tree /f /a draws it.
std::string ascii_drawn(std::string tree) {
  // Each replacement is as wide on screen as what it replaces, one character or four, so names
  // keep their columns although the byte counts shrink from 3 to 1 and from 12 to 4. The first
  // pair spells out its type because the bare braces after it give the loop nothing to deduce one
  // from.
  for (const auto& [box, ascii] : {std::pair<std::string, std::string>{"\xE2\x94\x82", "|"},
                                   {"\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80", "+---"},
                                   {"\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80", "\\---"}}) {
    // The search restarts at the front each time, and ends because no ASCII replacement contains a
    // box character.
    for (std::size_t at; (at = tree.find(box)) != std::string::npos;)
      tree.replace(at, box.size(), ascii);
  }
  return tree;
}

TEST(TreeDialect, EachFileAndFolderIsAnEntryOfTheFolderAboveIt) {
  EXPECT_EQ(told_lines(ListingKind::windows_tree, TREE), TREE_TOLD);
  EXPECT_EQ(told_lines(ListingKind::windows_tree, ascii_drawn(TREE)), TREE_TOLD);
}

TEST(TreeDialect, HeadingsOfOtherLanguagesAndRootsOfAPath) {
  // The root here is a path without a final backslash, so one is added before `Rock`. The closing
  // `No subfolders exist` line must not become an entry.
  EXPECT_EQ(told_lines(ListingKind::windows_tree,
                       "Auflistung der Ordnerpfade f\xC3\xBCr Volume DATEN\r\n"
                       "Volumeseriennummer : 0A1B-2C3D\r\n"
                       "C:\\MUSIK\r\n"
                       "+---Rock\r\n"
                       "|   \\---Alt\r\n"
                       "\\---Pop\r\n"
                       "No subfolders exist \r\n"),
            (Told{"volume DATEN", "serial 0A1B-2C3D", "C:\\MUSIK|Rock|folder|||",
                  "C:\\MUSIK\\Rock|Alt|folder|||", "C:\\MUSIK|Pop|folder|||"}));
  // A volume without a label, and the serial number of a language not known.
  EXPECT_EQ(told_lines(ListingKind::windows_tree,
                       "Folder PATH listing\r\nNumero di serie del volume: 1234-ABCD\r\nE:\\\r\n"
                       "    a.mp3\r\n"),
            (Told{"serial 1234-ABCD", "E:\\|a.mp3|file|||"}));
}

TEST(TreeDialect, FirstLinesOfATree) {
  // The result is the offset at which the label starts: `MUSIC` follows 31 characters.
  EXPECT_EQ(tree_heading_label("Folder PATH listing for volume MUSIC"), 31u);
  EXPECT_EQ(tree_heading_label("Structure du dossier pour le volume X"), 36u);
  // Without a label the offset is the heading's own length, 19, which differs from npos for a line
  // that is no heading.
  EXPECT_EQ(tree_heading_label("Folder PATH listing"), 19u);
  EXPECT_EQ(tree_heading_label("Folder PATH listings of mine"), std::string_view::npos);
  EXPECT_TRUE(begins_tree_column("\\---x"));
  EXPECT_TRUE(begins_tree_column("\xE2\x94\x82   x"));
  // Four blanks can begin a line of a tree, but alone they don't mark one.
  EXPECT_FALSE(begins_tree_column("    x"));
  EXPECT_FALSE(begins_tree_column("|-- x"));
}

}  // namespace
