// Linux tree: each entry's folder, a folder told by the line after it, the
// [size date mode] of -s, -D and -p, and the count on the last line.
#include "listing/linux_tree_dialect.h"

#include <gtest/gtest.h>

#include "told_lines.h"

namespace {

using Told = std::vector<std::string>;

TEST(LinuxTreeDialect, AnEntryWithOneADeeperLevelAfterItIsAFolder) {
  // tree 1.8's lines, whose columns hold no-break spaces, and the count.
  EXPECT_EQ(
      told_lines(ListingKind::linux_tree,
                 ".\n"
                 "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 Jazz\n"
                 "\xE2\x94\x82\xC2\xA0\xC2\xA0 \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 Live\n"
                 "\xE2\x94\x82\xC2\xA0\xC2\xA0     \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 a.mp3\n"
                 "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 Empty\n"
                 "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 latest -> Jazz/Live/a.mp3\n"
                 "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 z.txt\n"
                 "\n"
                 "3 directories, 3 files\n"),
      (Told{".|Jazz|folder|||", "./Jazz|Live|folder|||", "./Jazz/Live|a.mp3|file|||", ".|Empty||||",
            ".|latest|link|||Jazz/Live/a.mp3", ".|z.txt|file|||", "count 3 3"}));
}

// A mode settles the kind: d makes Bonus a folder and its 2048 is dropped, while a leading dash
// makes Blue a file of 4523008 bytes. With no mode and no telling name, .hidden keeps neither kind
// nor size. A month that cannot be read gives the date as a question mark but keeps the size 12.
// Brackets that hold no size stay in the name, and the slash ending Extras marks a folder and is
// cut off.
TEST(LinuxTreeDialect, SizesDatesAndModesInBracketsAndTheAsciiCharset) {
  EXPECT_EQ(told_lines(ListingKind::linux_tree,
                       "/media/cdrom\n"
                       "|-- [drwxr-xr-x       2048 Mar 14  2004]  Bonus\n"
                       "|-- [-rw-r--r--    4523008 Oct  2 10:30]  01 - Blue.mp3\n"
                       "|-- [       1024 Mar 14  2004]  .hidden\n"
                       "|-- [         12 Mär 14  2004]  Notiz.txt\n"
                       "|-- [not a size]  odd.mp3\n"
                       "`-- Extras/\n"
                       "1 directory, 4 files\n"),
            (Told{"/media/cdrom|Bonus|folder||2004-03-14|",
                  "/media/cdrom|01 - Blue.mp3|file|4523008|2004-10-02T10:30|",
                  "/media/cdrom|.hidden|||2004-03-14|", "/media/cdrom|Notiz.txt|file|12|?|",
                  "/media/cdrom|[not a size]  odd.mp3|file|||", "/media/cdrom|Extras|folder|||",
                  "count 1 4"}));
}

// The third case has three horizontal bars and no space after them, which is not the branch of
// this tree; the last lacks the bar or backquote that opens an ASCII branch.
TEST(LinuxTreeDialect, BranchesOfBothCharsets) {
  EXPECT_TRUE(begins_linux_tree_branch("\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 x"));
  EXPECT_TRUE(begins_linux_tree_branch("|   `-- x"));
  EXPECT_FALSE(begins_linux_tree_branch("\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80x"));
  EXPECT_FALSE(begins_linux_tree_branch("-- x"));
}

}  // namespace
