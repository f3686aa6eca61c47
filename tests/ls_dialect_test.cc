// ls -lR: the headings, and each entry line's mode, size, date and name, of
// GNU, BSD and macOS, and busybox, in every time style that names a year.
#include "listing/ls_dialect.h"

#include <gtest/gtest.h>

#include "told_lines.h"

namespace {

using Told = std::vector<std::string>;

struct LsCase {
  const char* line;
  const char* told;  // as told_text writes it, in the folder "d"
};

TEST(LsDialect, EntryLinesOfEveryLsAndTimeStyle) {
  const LsCase cases[] = {
      {"-rw-r--r-- 1 user user 4523008 Mar 14  2004 01 - Blue.mp3",
       "d|01 - Blue.mp3|file|4523008|2004-03-14|"},
      {"-rw-r--r--@ 1 user  staff  4523008 Mar 14 10:30 two  spaces.mp3",
       "d|two  spaces.mp3|file|4523008|2004-03-14T10:30|"},
      {"-rw-r--r--    1 root     root          4523 Dec  9 23:59 busybox.mp3",
       "d|busybox.mp3|file|4523|2003-12-09T23:59|"},  // later in the year than the listing
      {"drwxr-xr-x+ 2 user user 4096 2004-03-14 10:30 Jazz", "d|Jazz|folder||2004-03-14T10:30|"},
      {"-rw-r--r--. 1 u g 12 2004-03-14 10:30:00.000000000 +0100 full iso",
       "d|full iso|file|12|2004-03-14T10:30|"},
      {"-rw-r--r-- 1 u g 12 12-09 10:30 recent iso", "d|recent iso|file|12|2003-12-09T10:30|"},
      {"-rw-r--r-- 1 u g 12 2003-03-14 old iso.mp3", "d|old iso.mp3|file|12|2003-03-14|"},
      {"lrwxrwxrwx 1 u g 10 Mar 14  2004 latest -> ../a b.mp3",
       "d|latest|link||2004-03-14|../a b.mp3"},
      {"crw-rw---- 1 root tty 4, 1 Mar 14  2004 tty1", "d|tty1|file||2004-03-14|"},
      {"-rw-r--r-- 1 user user 12 mars 14  2004 note.txt", "d|note.txt|file|12|?|"},
      {"-rw-r--r-- 1 user user 12 14 mars  2004 nota.txt", "d|nota.txt|file|12|?|"},
      {"-rw-r--r-- 1 user user 12 Feb 30  2004 bad.txt", "d|bad.txt|file|12|?|"},
      // A time of ls is HH:MM, 00:00 to 23:59, with no 'a' or 'p' of dir: any
      // other word after an ISO day begins the name.
      {"-rw-r--r-- 1 u g 12 2003-03-14 9:30 one digit", "d|9:30 one digit|file|12|2003-03-14|"},
      {"-rw-r--r-- 1 u g 12 2003-03-14 1:30a dir time", "d|1:30a dir time|file|12|2003-03-14|"},
      {"-rw-r--r-- 1 u g 12 2003-03-14 24:00 late", "d|24:00 late|file|12|2003-03-14|"},
      // Names of many words, the date ahead of them however it is written.
      {"-rw-r--r-- 1 u g 12 Mar 14  2004 a b c d e f Mar 15  2005",
       "d|a b c d e f Mar 15  2005|file|12|2004-03-14|"},
      {"-rw-r--r-- 1 u g 12 2003-03-14 a b c d e f g h i.mp3",
       "d|a b c d e f g h i.mp3|file|12|2003-03-14|"},
      {"-rw-r--r-- 1 u g 12 mars 14  2004 a b c d e f g.txt", "d|a b c d e f g.txt|file|12|?|"},
      // A line's first 64 bytes are split at once, any after them one by one:
      // a date past them, a word across their end, one that ends with them,
      // a line of 64 bytes, and tabs.
      {"-rw-r--r-- 1 ownerxxxxxxxxxxxxxxxxxxxxx groupxxxxxxxxxxxxxxxxxxxxx 12 Mar 14  2004 far.mp3",
       "d|far.mp3|file|12|2004-03-14|"},
      {"-rw-r--r-- 1 ooooooooooooooooooooooooooooooooo g 12 Mar 14  2004 at the end.mp3",
       "d|at the end.mp3|file|12|2004-03-14|"},
      {"-rw-r--r-- 1 ooooooooooooooooooooooooooo g 12 Mar 14  2004 n.mp3",
       "d|n.mp3|file|12|2004-03-14|"},
      {"-rw-r--r--\t1\tu\tg\t12\tMar 14\t 2004\ttabbed.mp3", "d|tabbed.mp3|file|12|2004-03-14|"},
  };
  for (const LsCase& c : cases) {
    EXPECT_EQ(told_lines(ListingKind::ls, std::string("d:\n") + c.line + "\n"), Told{c.told})
        << c.line;
  }
  // The slashes of a dir date make no ls date: the line holds no entry.
  EXPECT_EQ(told_lines(ListingKind::ls, "d:\n-rw-r--r-- 1 u g 12 2003/03/14 10:30 slashes\n"),
            Told{});
}

TEST(LsDialect, AHeadingIsTheFirstLineOrOneAfterABlankLine) {
  EXPECT_EQ(told_lines(ListingKind::ls,
                       "total 8\n"
                       "-rw-r--r-- 1 u g 1 Mar 14  2004 first:\n"
                       "\n"
                       "./Jazz:\n"
                       "total 4\n"
                       "-rw-r--r-- 1 u g 2 Mar 14  2004 a.mp3\n"
                       "ls: cannot open directory './Locked': Permission denied\n"),
            (Told{"|first:|file|1|2004-03-14|", "./Jazz|a.mp3|file|2|2004-03-14|"}));
}

TEST(LsDialect, ADateWithoutItsYearIsTheLatestNoLaterThanTheListing) {
  const Timestamp listed_at{2004, 3, 14, 10, 30};
  EXPECT_EQ(read_month_date("Mar", "14", "10:30", listed_at)->year, 2004);
  EXPECT_EQ(read_month_date("Mar", "14", "10:31", listed_at)->year, 2003);
  EXPECT_EQ(read_month_date("Jan", "1", "00:00", listed_at)->year, 2004);
  EXPECT_FALSE(read_month_date("Feb", "29", "10:00", Timestamp{2006, 1, 1, 0, 0}));  // 2005's
  EXPECT_TRUE(read_month_date("Feb", "29", "10:00", Timestamp{2004, 3, 1, 0, 0}));
  EXPECT_FALSE(read_month_date("mar", "14", "2004", listed_at));
  EXPECT_FALSE(read_month_date("Mar", "140", "2004", listed_at));
  EXPECT_FALSE(read_month_date("Mar", "14", "25:00", listed_at));
}

TEST(LsDialect, ModesAndTheLinesThatBeginALongListing) {
  for (const char* mode :
       {"-rw-r--r--", "drwxr-xr-x@", "lrwxrwxrwx", "-rwsr-sr-t", "brw-rw----+"}) {
    EXPECT_TRUE(is_file_mode(mode)) << mode;
  }
  for (const char* word : {"-rw-r--r", "xrw-r--r--", "-rw-r--r--x", "Mode"}) {
    EXPECT_FALSE(is_file_mode(word)) << word;
  }
  EXPECT_TRUE(begins_long_listing("total 1234"));
  EXPECT_FALSE(begins_long_listing("total of the bill: 12"));
  EXPECT_FALSE(begins_long_listing(" -rw-r--r-- 1 u g 1 Mar 14  2004 x"));
}

}  // namespace
