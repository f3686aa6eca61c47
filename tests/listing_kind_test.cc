// The kind of a listing told by its first lines, and by --listing: every kind
// of listing read as what it is, and plain text never taken for a listing.
#include "listing/listing_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The start is only the opening text of a listing, often cut off in mid-line, and the first member
// labels the case in a failure.
struct KindCase {
  const char* what;
  std::string start;
  ListingKind kind;
};

// The dir kind is also the answer when nothing else fits, so the README, the letter and the blank
// text expect it as much as real dir output does. Near misses matter most: a path inside a
// sentence or below HTML tags does not count, and paths of two systems together are no path list.
// A first line may be shared, as "." or /media/cdrom is by find and Linux tree, so the lines after
// it decide; a colon after it, as in ".:", means ls.
TEST(ListingKind, EachListingIsToldByItsFirstLines) {
  const KindCase cases[] = {
      {"dir of XP", " Volume in drive D is MP3_CD\r\n Volume Serial Number is 3F21-0A1C\r\n",
       ListingKind::dir},
      {"dir of 98", "\r\n Volume in drive D is SUMMER_99\r\n", ListingKind::dir},
      {"PowerShell", "\r\n\r\n    Directory: D:\\Music\r\n\r\nMode  LastWriteTime",
       ListingKind::dir},
      {"a README", "# cdlistpage\n\nA small tool that turns a listing\n", ListingKind::dir},
      {"a letter", "Dear Anna,\r\n\r\nthe CD: D:\\Music is yours.\r\n", ListingKind::dir},
      {"a CSV file", "listing,disc,serial\r\nD:\\x,MP3,\r\n", ListingKind::dir},
      {"an HTML page", "<html>\n<body>\n/media/cdrom\n", ListingKind::dir},
      {"a markdown table", "|   name |\n|---|\n", ListingKind::dir},
      {"a C comment", "/* a note */\n// and more\n", ListingKind::dir},
      {"bare names, never guessed", "01 - Blue.mp3\r\ncover.jpg\r\n", ListingKind::dir},
      {"nothing", "\r\n  \r\n", ListingKind::dir},
      {"dir /s /b", "D:\\Jazz\r\nD:\\Jazz\\01 - Blue.mp3\r\n", ListingKind::paths},
      {"dir /s /b of a share", "\\\\server\\music\\a.mp3\r\n", ListingKind::paths},
      {"find /media/cdrom", "/media/cdrom\n/media/cdrom/Jazz\n", ListingKind::paths},
      {"find .", ".\n./Jazz\n./Jazz/a.mp3\n", ListingKind::paths},
      {"paths of both systems", "D:\\Jazz\r\n/media/cdrom\r\n", ListingKind::dir},
      {"tree /f", "Folder PATH listing for volume MUSIC\r\nVolume serial number is 2C17-09E4\r\n",
       ListingKind::windows_tree},
      {"tree /f in German, code page 850", "Auflistung der Ordnerpfade f\x81r Volume DATEN\r\n",
       ListingKind::windows_tree},
      {"tree /f /a without its heading", "D:.\r\n|   a.mp3\r\n+---Jazz\r\n",
       ListingKind::windows_tree},
      {"tree /f in code page 437", "C:.\r\n\xC3\xC4\xC4\xC4Jazz\r\n", ListingKind::windows_tree},
      {"Linux tree", ".\n\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 Jazz\n", ListingKind::linux_tree},
      {"Linux tree, ASCII", "/media/cdrom\n|-- Jazz\n`-- a.mp3\n", ListingKind::linux_tree},
      {"ls -lR", "/media/cdrom:\ntotal 12\ndrwxr-xr-x 2 u g 4096 Mar 14  2004 Jazz\n",
       ListingKind::ls},
      {"ls -lR of .", ".:\ntotal 4\n", ListingKind::ls},
      {"ls -l", "total 4\n-rw-r--r-- 1 u g 1 Mar 14  2004 a\n", ListingKind::ls},
      {"BSD ls -lR", "-rw-r--r--@ 1 u staff 1 Mar 14  2004 a\n", ListingKind::ls},
  };
  for (const KindCase& c : cases) EXPECT_EQ(kind_by_first_lines(c.start), c.kind) << c.what;
}

// One Windows tree text goes through every choice, so a result other than windows_tree shows that
// the choice outweighs the content. PowerShell has no kind of its own and shares dir.
TEST(ListingKind, TheUsersChoiceIsReadAsThatKindOnly) {
  const std::string tree = "Folder PATH listing for volume MUSIC\r\nD:.\r\n+---Jazz\r\n";
  EXPECT_EQ(kind_for(ListingChoice::dir, tree), ListingKind::dir);
  EXPECT_EQ(kind_for(ListingChoice::powershell, tree), ListingKind::dir);
  EXPECT_EQ(kind_for(ListingChoice::bare, tree), ListingKind::bare);
  EXPECT_EQ(kind_for(ListingChoice::ls, tree), ListingKind::ls);
  EXPECT_EQ(kind_for(ListingChoice::tree, tree), ListingKind::windows_tree);
  // The tree choice names two layouts, so the text still decides between them: the same choice
  // gives windows_tree for the text above and linux_tree for this one.
  EXPECT_EQ(kind_for(ListingChoice::tree, ".\n|-- a\n"), ListingKind::linux_tree);
  EXPECT_EQ(kind_for(ListingChoice::automatic, tree), ListingKind::windows_tree);
  EXPECT_EQ(find_listing_choice("auto"), ListingChoice::automatic);
  EXPECT_EQ(find_listing_choice("powershell"), ListingChoice::powershell);
  // Names are matched with their case, and an unknown one gives an empty result, not the automatic
  // choice.
  EXPECT_EQ(find_listing_choice("Tree"), std::nullopt);
}

}  // namespace
