// End-to-end tests of the conversion and its failures, through the dialogue.
#include <iterator>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using CdlistpageTest = ProgramTest;

TEST_F(CdlistpageTest, ConvertsTheExampleListing) {
  // The answers stand on two lines here and on one line in later tests; both forms have to work.
  const RunResult result = run("cd.txt\npage.htm\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, PROMPTS);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE);
  EXPECT_EQ(read_file("cd.txt"), example_);
}

TEST_F(CdlistpageTest, ListingWithoutEntriesGivesTheEmptyPage) {
  write_file("empty.txt", "");
  // These lines resemble parts of a listing but hold no entry; the last one has a time without a
  // date.
  write_file("words.txt",
             " Volume in drive D is CD\r\n Total files listed:\r\n a 10:30p After\r\n");
  for (const char* listing : {"empty.txt", "words.txt"}) {
    EXPECT_EQ(run(std::string(listing) + " page.htm\n").status, 0) << listing;
    EXPECT_EQ(read_file("page.htm"), page_with({})) << listing;
    // The fixed size checks the page independently of page_with, which built the expected text
    // above.
    EXPECT_EQ(read_file("page.htm").size(), 89u);
  }
}

// Names longer than 99 characters, short enough for a whole Windows path of
// at most 260 characters in the scratch folder.
TEST_F(CdlistpageTest, LongFileNames) {
  const std::string listing(120, 'l'), page(130, 'p');
  write_file(listing, example_);
  EXPECT_EQ(run(listing + " " + page + "\n").status, 0);
  EXPECT_EQ(read_file(page), EXAMPLE_PAGE);
}

// One dialogue that must fail: answers is all of standard input, so an empty string means that
// input ends at the first prompt.
struct FailureCase {
  const char* answers;
  const char* message;  // the whole of standard error
  // False when the run must stop before it asks for the page, which leaves only the first prompt
  // on standard output.
  bool both_prompts_shown;
};

// Each failure is one line on standard error and exit status 1, and leaves the
// listing, an existing page and the folder as they were.
TEST_F(CdlistpageTest, FailuresAreReportedAndChangeNothing) {
  // The folder sub is both a page name that must be refused and a step in the path
  // ./sub/../cd.txt. The hard link is the same file under an unrelated name, so comparing names as
  // text could not recognise it as the input.
  fs::create_directory("sub");
  write_file("old.htm", "the old page");
  fs::create_hard_link("cd.txt", "hard.txt");
  std::vector<FailureCase> cases = {
      {"", "cdlistpage: standard input ended: no name given for the input file\n", false},
      {"cd.txt\n", "cdlistpage: standard input ended: no name given for the output file\n", true},
      // A listing that cannot be opened is reported before the page is asked for.
      {"missing.txt old.htm\n", "cdlistpage: missing.txt: No such file or directory\n", false},
      {"cd.txt nodir/page.htm\n", "cdlistpage: nodir/page.htm: No such file or directory\n", true},
      {"cd.txt sub\n", "cdlistpage: sub: Is a directory\n", true},
      {"cd.txt cd.txt\n", "cdlistpage: cd.txt: is the input file itself\n", true},
      {"cd.txt ./sub/../cd.txt\n", "cdlistpage: ./sub/../cd.txt: is the input file itself\n", true},
      {"cd.txt hard.txt\n", "cdlistpage: hard.txt: is the input file itself\n", true},
#ifdef _WIN32
      {"cd.txt CD.TXT\n", "cdlistpage: CD.TXT: is the input file itself\n", true},
      {"cd.txt .\\cd.txt\n", "cdlistpage: .\\cd.txt: is the input file itself\n", true},
      {"sub\\..\\cd.txt ./hard.txt\n", "cdlistpage: ./hard.txt: is the input file itself\n", true},
      {"nodir\\cd.txt old.htm\n", "cdlistpage: nodir\\cd.txt: No such file or directory\n", false},
      {"cd.txt nodir\\page.htm\n", "cdlistpage: nodir\\page.htm: No such file or directory\n",
       true},
#endif
  };
  // Symbolic links need rights that a Windows user may not have.
  std::error_code no_symlinks;
  // The overload with an error code does not throw; where the link cannot be made, its two cases
  // are left out and the others still run.
  fs::create_symlink("cd.txt", "link.txt", no_symlinks);
  if (!no_symlinks) {
    // The link is tried once as the listing and once as the page, since either side may be the one
    // that needs resolving.
    cases.push_back({"link.txt cd.txt\n", "cdlistpage: cd.txt: is the input file itself\n", true});
    cases.push_back(
        {"cd.txt link.txt\n", "cdlistpage: link.txt: is the input file itself\n", true});
  }
  // Counted only after every file and link above exists. A default-constructed iterator marks the
  // end of the folder, so the distance is the number of entries, and a leftover temporary file or
  // a half-made page would change it.
  const auto files_before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  // The cases share one folder without any reset, so damage done by one case also shows up in
  // those after it.
  for (const FailureCase& c : cases) {
    const RunResult result = run(c.answers);
    EXPECT_EQ(result.status, 1) << c.answers;
    EXPECT_EQ(result.err, c.message) << c.answers;
    EXPECT_EQ(result.out, c.both_prompts_shown ? PROMPTS : LISTING_PROMPT) << c.answers;
    EXPECT_EQ(read_file("cd.txt"), example_) << c.answers;
    EXPECT_EQ(read_file("old.htm"), "the old page") << c.answers;
    EXPECT_TRUE(fs::is_directory("sub")) << c.answers;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), files_before)
        << c.answers;
  }
}

#ifdef _WIN32
TEST_F(CdlistpageTest, WindowsPathsWithDriveLettersAndBackslashes) {
  fs::create_directory("sub");
  // The absolute path supplies the drive letter and make_preferred turns its slashes into
  // backslashes. The assertion ends the test early if the path does not start with a drive letter.
  const std::string listing = fs::absolute("cd.txt").make_preferred().string();
  ASSERT_EQ(listing[1], ':');
  // Each pair holds the answers and the path under which the test then finds the page. The second
  // dialogue leaves the current folder and comes back by name, so it works only while the scratch
  // folder is called work.
  const std::pair<std::string, const char*> dialogues[] = {
      {listing + " sub\\..\\sub\\page.htm\n", "sub/page.htm"},
      {"..\\work\\cd.txt ..\\work\\page.htm\n", "page.htm"},
  };
  for (const auto& [answers, page] : dialogues) {
    const RunResult result = run(answers);
    EXPECT_EQ(result.status, 0) << answers;
    EXPECT_EQ(result.err, "") << answers;
    EXPECT_EQ(read_file(page), EXAMPLE_PAGE) << answers;
  }
}
#endif

#ifdef __linux__
// The device /dev/full opens like a normal file and fails on writing, so this reaches errors that
// turn up only after the page was opened successfully.
TEST_F(CdlistpageTest, FullDiskIsReported) {
  const RunResult result = run("cd.txt /dev/full\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: /dev/full: No space left on device\n");
}
#endif

}  // namespace
