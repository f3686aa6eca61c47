// End-to-end tests of --format catalog: the heading for one listing and for
// several, the given title, standard input and output, and a listing's names
// and the page's totals in the page.
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using CatalogTest = ProgramTest;

bool holds(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

// The two listings differ in what they tell of themselves: a.txt has a volume label and a folder
// heading, while b.txt is a lone entry line, so its disc has to be shown without either.
TEST_F(CatalogTest, OneListingOrSeveral) {
  write_file("a.txt",
             " Volume in drive D is FIRST\r\n Directory of D:\\\r\n\r\n"
             "03/14/2004  10:30 PM         4,523,008 one & <two>.mp3\r\n");
  write_file("b.txt", "03/14/2004  10:30 PM  2 two.mp3\r\n");
  RunResult result = run("", {"--format", "catalog", "-o", "one.html", "a.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const std::string one = read_file("one.html");
  // rfind from position 0 can match only at the start of the page, so a result of 0 means that the
  // page begins with this text.
  EXPECT_EQ(one.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0),
            0u);
  EXPECT_TRUE(holds(one, "<h1>MP3s on this CD</h1>"));
  // The four backslashes in the source are two in the page, which is how a script string writes
  // the one in D:\.
  EXPECT_TRUE(holds(one, "[\"FIRST\",\"FIRST\",\"\",\"a.txt\",0,0,\"D:\\\\\""));
  // 2004-03-14 22:30 is 12,491 days and 1,350 minutes after 1970 began.
  EXPECT_TRUE(holds(one, ",\"one \\u0026 \\u003ctwo\\u003e.mp3\",4523008,17988390\n"));
  EXPECT_TRUE(holds(one, "<tr id=\"disc-1\"><th scope=\"row\">FIRST<td><td>a.txt<td>1<td>1<td>"));
  EXPECT_TRUE(holds(one, "<p>1 disc, 1 folder, 1 file, "));
  EXPECT_EQ(one.substr(one.size() - 8), "</html>\n");

  result = run("", {"--format=catalog", "-o", "both.html", "a.txt", "b.txt"});
  EXPECT_EQ(result.status, 0);
  const std::string both = read_file("both.html");
  EXPECT_TRUE(holds(both, "<title>MP3s on these CDs</title>"));
  EXPECT_TRUE(holds(both,
                    "<tr id=\"disc-2\"><th scope=\"row\">b<span class=\"quiet\"> · no volume "
                    "label</span><td><td>b.txt<td>0<td>1<td>"));
  // The totals add up both listings: a.txt gives one folder and one file, b.txt no folder and one
  // file.
  EXPECT_TRUE(holds(both, "<p>2 discs, 1 folder, 2 files, "));
}

// What decides is whether a line of a listing was recognized, not whether there are entries.
// empty.txt has a volume line and a folder heading, so it stays a disc and gets a warning;
// notes.txt has neither and is left out. The status is 0 in spite of both messages.
TEST_F(CatalogTest, AFileWithNothingOfAListingIsNoDisc) {
  write_file("notes.txt", "Remember to buy\r\nmore blank CDs\r\n");
  write_file("empty.txt", " Volume in drive D is EMPTY\r\n Directory of D:\\\r\n\r\n");
  write_file("cd.txt", "03/14/2004  10:30 PM  2 two.mp3\r\n");
  const RunResult result =
      run("", {"--format", "catalog", "-o", "all.html", "notes.txt", "empty.txt", "cd.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "cdlistpage: notes.txt: nothing of a listing found; left out of the catalog\n"
            "cdlistpage: empty.txt: no entries found; is it a saved dir listing? (for the names of "
            "dir /b, add --listing bare)\n");
  const std::string page = read_file("all.html");
  EXPECT_FALSE(holds(page, "notes"));
  // Discs are numbered after the left-out file is dropped, so the second argument becomes disc-1.
  EXPECT_TRUE(holds(page, "<tr id=\"disc-1\"><th scope=\"row\">EMPTY<td>"));
  EXPECT_TRUE(holds(page, "<tr id=\"disc-2\"><th scope=\"row\">cd<span"));
  EXPECT_TRUE(holds(page, "<p>2 discs, 1 folder, 1 file, "));
}

TEST_F(CatalogTest, TitleAndStandardStreams) {
  // The "-" after -o sends the page to standard output, and the last "-" reads the listing from
  // standard input. The title holds markup to show that it is escaped in both places it appears.
  RunResult result = run("03/14/2004  10:30 PM  1 piped.mp3\r\n",
                         {"--format", "catalog", "--title", "<b>Mine</b> & co", "-o", "-", "-"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(holds(result.out, "<title>&lt;b&gt;Mine&lt;/b&gt; &amp; co</title>"));
  EXPECT_TRUE(holds(result.out, "<h1>&lt;b&gt;Mine&lt;/b&gt; &amp; co</h1>"));
  EXPECT_TRUE(holds(result.out, "<td>-<td>"));
  EXPECT_TRUE(holds(result.out, ",\"piped.mp3\",1,"));
}

}  // namespace
