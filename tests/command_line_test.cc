// End-to-end tests of the command line: names as arguments, the options, and
// usage errors.
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "program_run.h"

namespace {

using CommandLineTest = ProgramTest;

// The head of a page titled "Rock & <Roll>". The ampersand and the angle brackets stand as
// character references, so the title shows as typed and is not taken for markup.
const std::string TITLED_HEADER =
    "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nRock &amp; &lt;Roll&gt;\r\n\r\n</font>\r\n\r\n<br>";

// One run that must succeed. The test checks exit status 0 and an empty standard error for every
// row, so a row holds only what differs.
struct ConvertCase {
  std::vector<std::string> arguments;
  std::string input;
  std::string out;   // the whole of standard output
  std::string page;  // the file that holds the page, or "" for standard output
  // Rows without a title leave this off and get the page's usual head.
  std::string header = HEADER;
};

// Swaps the head of an expected page and keeps the rest. The first HEADER.size() characters are
// cut without a look at them, so `page` must begin with HEADER; for a page shorter than that,
// substr throws std::out_of_range.
std::string with_header(const std::string& page, const std::string& header) {
  return header + page.substr(HEADER.size());
}

TEST_F(CommandLineTest, NamesAndOptions) {
  // A name that begins with a dash would be taken for an option without "--" before it, and a name
  // with a space must reach the program as one argument.
  write_file("-dash.txt", example_);
  write_file("my list.txt", example_);
  // Names left off the command line are read from the input after a prompt: both names with no
  // arguments, the page's alone after "cd.txt". Quotes on an input line hold a name with a space
  // together. A title may stand before, between or after the names, and gives the same page each
  // time.
  const ConvertCase cases[] = {
      {{}, "cd.txt page.htm\n", PROMPTS, "page.htm"},
      {{"cd.txt"}, "page.htm\n", PAGE_PROMPT, "page.htm"},
      {{"cd.txt"}, "\"my page.htm\"\n", PAGE_PROMPT, "my page.htm"},
      {{"cd.txt", "page.htm"}, "", "", "page.htm"},
      {{"my list.txt", "my page.htm"}, "", "", "my page.htm"},
      {{"--", "-dash.txt", "page.htm"}, "", "", "page.htm"},
      {{"cd.txt", "--", "--page.htm"}, "", "", "--page.htm"},
      {{"-", "page.htm"}, example_, "", "page.htm"},
      {{"--title", "Rock & <Roll>", "cd.txt", "page.htm"}, "", "", "page.htm", TITLED_HEADER},
      {{"cd.txt", "--title=Rock & <Roll>", "page.htm"}, "", "", "page.htm", TITLED_HEADER},
      {{"cd.txt", "page.htm", "--title", "Rock & <Roll>"}, "", "", "page.htm", TITLED_HEADER},
      {{"--title", "Rock & <Roll>", "cd.txt"},
       "page.htm\n",
       PAGE_PROMPT,
       "page.htm",
       TITLED_HEADER},
  };
  for (const ConvertCase& c : cases) {
    const std::string label = testing::PrintToString(c.arguments);
    // Most rows write page.htm. Without the removal, a run that wrote nothing could pass on the
    // page of the row before it.
    if (!c.page.empty()) fs::remove(c.page);
    const RunResult result = run(c.input, c.arguments);
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.out, c.out) << label;
    EXPECT_EQ(result.err, "") << label;
    EXPECT_EQ(read_file(c.page), with_header(EXAMPLE_PAGE, c.header)) << label;
  }
}

TEST_F(CommandLineTest, PageToStandardOutput) {
  // The first element names its type because the loop's list takes its element type from it; the
  // bare {"-", "-"} is then converted to the same type.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"cd.txt", "-"}, {"-", "-"}}) {
    // The input is the listing itself, which only the second run reads. As cd.txt holds the same
    // bytes, both runs must give the same page.
    const RunResult result = run(example_, arguments);
    EXPECT_EQ(result.status, 0);
    // The page must be the whole of standard output: a prompt or a message mixed into it would
    // spoil a page that is piped on.
    EXPECT_EQ(result.out, EXAMPLE_PAGE);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CommandLineTest, HelpAndVersion) {
  for (const char* help : {"-h", "--help", "/?"}) {
    // Help is tried alone and between a name and an unknown option. Arguments are taken in order
    // and help ends the reading, so the later "--bogus" is not reported; UsageErrors has the
    // opposite order, where the unknown option wins.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{help}, {"cd.txt", help, "--bogus"}}) {
      // The input would answer both prompts, so a run that went on to convert would leave a
      // page.htm for the last check of this test to find.
      const RunResult result = run("cd.txt page.htm\n", arguments);
      EXPECT_EQ(result.status, 0) << help;
      // rfind with position 0 can match only at the very start, so 0 means that the output begins
      // with the usage line.
      EXPECT_EQ(result.out.rfind("Usage: cdlistpage [OPTION]... [LISTING [PAGE]]\n", 0), 0u);
      for (const char* option :
           {"--title TEXT", "--codepage CP", "utf-8, 437,", "1258, 932, 936, 949, 950\n",
            "-h, --help", "--version", "Exit status"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
      }
      EXPECT_EQ(result.err, "");
    }
  }
  // As with help, the option wins over the name after it: cd.txt is not converted and no page name
  // is asked for.
  const RunResult result = run("", {"--version", "cd.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "cdlistpage " CDLISTPAGE_VERSION "\n" CDLISTPAGE_COPYRIGHT
                        "\nLicense: MIT <https://opensource.org/licenses/MIT>\n");
  EXPECT_FALSE(fs::exists("page.htm"));
}

// Names read through a code page are written as ASCII with character
// references, without --codepage in the listing's own (437 for one that tells
// none); with raw, their bytes are as they are.
TEST_F(CommandLineTest, CodePages) {
  // Four bytes lie beyond ASCII. 0x82 and 0x94 are the same letters in code pages 437 and 850, but
  // 0x9B is character 162 in 437 and 248 in 850, so the rows tell the two apart. None of the four
  // is valid UTF-8 where it stands, so utf8 gives the replacement character 65533 for each.
  write_file("accents.txt", "SONG MP3 1 03-14-99 10:30p Caf\x82 & Mot\x94rhead \x9B\xD5.mp3\r\n");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "Caf&#233; &amp; Mot&#246;rhead &#162;&#9554;.mp3"},
      {{"--codepage", "raw"}, "Caf\x82 &amp; Mot\x94rhead \x9B\xD5.mp3"},
      {{"--codepage", "437"}, "Caf&#233; &amp; Mot&#246;rhead &#162;&#9554;.mp3"},
      {{"--codepage=CP850"}, "Caf&#233; &amp; Mot&#246;rhead &#248;&#305;.mp3"},
      {{"--codepage", "utf8"}, "Caf&#65533; &amp; Mot&#65533;rhead &#65533;&#65533;.mp3"},
  };
  for (const auto& [options, entry_line] : cases) {
    std::vector<std::string> arguments = options;
    // The names go after the options, so a value such as "raw" stays next to its "--codepage".
    arguments.insert(arguments.end(), {"accents.txt", "page.htm"});
    const RunResult result = run("", arguments);
    EXPECT_EQ(result.status, 0) << entry_line;
    EXPECT_EQ(result.err, "") << entry_line;
    EXPECT_EQ(read_file("page.htm"), page_with({entry_line}));
  }
}

// The title keeps to its line, and its characters beyond ASCII are references
// with or without --codepage.
TEST_F(CommandLineTest, TitleOnOneLineInAscii) {
  // Each carriage return and each line feed becomes one space, so "\r\n" leaves two spaces between
  // "Rock" and "and", and the last "\r" leaves one at the end.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"Rock\r\nand\nRoll\r", "Rock  and Roll "},
  };
  // The title is UTF-8: the bytes C3 A9 are character 233 and E2 80 94 are character 8212.
  cases.push_back({"Caf\xc3\xa9 \xe2\x80\x94", "Caf&#233; &#8212;"});
#ifndef _WIN32  // Windows arguments are UTF-16 text, which no stray byte can stand in
  // The byte FF occurs nowhere in UTF-8, so it becomes the replacement character.
  cases.push_back({"\xff", "&#65533;"});
#endif
  for (const auto& [title, heading] : cases) {
    // The code page is for the listing's names only. Were the title read through it too, raw would
    // let its bytes through and 437 would turn C3 A9 into two characters.
    for (const char* code_page : {"raw", "437"}) {
      const RunResult result = run("", {"--codepage", code_page, "--title", title, "cd.txt", "-"});
      EXPECT_EQ(result.status, 0) << heading;
      EXPECT_EQ(result.out,
                with_header(EXAMPLE_PAGE, "<html>\r\n<body>\r\n<font size = 5>\r\n\r\n" + heading +
                                              "\r\n\r\n</font>\r\n\r\n<br>"))
          << heading;
    }
  }
}

// A second listing named where the classic page goes is refused before
// anything is written; with a records' format, every name is a listing and
// the output is -o's alone. A page, an empty file or any other file is
// replaced.
TEST_F(CommandLineTest, AForgottenOutputLeavesEveryListing) {
  write_file("list2.txt", example_);
  // A listing in another layout than the example's, to show that the refusal does not hang on one
  // kind of listing.
  write_file("ps.txt", read_file(fs::path(CDLISTPAGE_EXAMPLES) / "powershell51-us.txt"));
  const std::string refused = ": is a saved listing, not a page; name another output\n";
  // Refusing an output for what it holds exits with 1, while a records' format without -o is a
  // usage error and exits with 2. The third row gives the output's name on standard input, so a
  // name typed at the prompt is checked like an argument.
  for (const auto& [arguments, input, status, err] :
       std::vector<std::tuple<std::vector<std::string>, std::string, int, std::string>>{
           {{"cd.txt", "list2.txt"}, "", 1, "cdlistpage: list2.txt" + refused},
           {{"cd.txt", "ps.txt"}, "", 1, "cdlistpage: ps.txt" + refused},
           {{"cd.txt"}, "list2.txt\n", 1, "cdlistpage: list2.txt" + refused},
           {{"--format", "catalog", "cd.txt", "list2.txt"},
            "",
            2,
            "cdlistpage: --format catalog writes to the file named by -o (-o - for standard "
            "output)\nTry 'cdlistpage --help'.\n"},
           {{"--format", "csv", "cd.txt", "list2.txt"},
            "",
            2,
            "cdlistpage: --format csv writes to the file named by -o (-o - for standard "
            "output)\nTry 'cdlistpage --help'.\n"},
       }) {
    const std::string label = testing::PrintToString(arguments);
    const RunResult result = run(input, arguments);
    EXPECT_EQ(result.status, status) << label;
    EXPECT_EQ(result.err, err) << label;
    // Both the name taken for the output and the listing read must keep their bytes, and no
    // temporary file may stay behind.
    EXPECT_EQ(read_file("list2.txt"), example_) << label;
    EXPECT_EQ(read_file("cd.txt"), example_) << label;
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << label;
  }
  // A page whose names hold times, as a page of this listing would.
  const std::string timed_page = page_with({"Live at 10:30p.mp3"});
  // The times in the first page's names look like a listing's, yet it must still count as a page.
  // The empty string stands for a file without content.
  for (const std::string& old : {timed_page, std::string(), std::string("notes\r\n")}) {
    write_file("old.htm", old);
    const RunResult result = run("", {"cd.txt", "old.htm"});
    EXPECT_EQ(result.status, 0) << old;
    EXPECT_EQ(result.err, "") << old;
    EXPECT_EQ(read_file("old.htm"), EXAMPLE_PAGE) << old;
  }
}

struct UsageErrorCase {
  std::vector<std::string> arguments;
  const char* problem;  // the first line on standard error, after "cdlistpage: "
};

// Each usage error is reported before any file is opened or asked for.
TEST_F(CommandLineTest, UsageErrors) {
  // Arguments are judged from left to right, so "--bogus" before "--help" is an error. A "-"
  // listing without a page's name is refused because standard input cannot give both the listing
  // and the answer to a prompt.
  const UsageErrorCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x", "cd.txt", "page.htm"}, "unknown option '-x'"},
      {{"cd.txt", "page.htm", "--title"}, "option '--title' needs a value"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"--help=yes"}, "unknown option '--help=yes'"},
      {{"cd.txt", "page.htm", "third.htm"},
       "one name too many: 'third.htm' (with several listings, name the output with -o)"},
      {{"-"}, "'-' as the listing needs the page's name on the command line too"},
      {{"--title", "T", "-"}, "'-' as the listing needs the page's name on the command line too"},
      {{"", "page.htm"}, "an empty name is no file name"},
      {{"--codepage", "cp999", "cd.txt", "page.htm"}, "unknown code page 'cp999'"},
      {{"cd.txt", "--codepage=", "page.htm"}, "unknown code page ''"},
      {{"cd.txt", "page.htm", "--codepage"}, "option '--codepage' needs a value"},
  };
  // A default directory_iterator is the end, so the distance is the number of entries in the
  // working folder.
  const auto files_before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  for (const UsageErrorCase& c : cases) {
    const std::string label = testing::PrintToString(c.arguments);
    // The input holds usable answers, so a run that asked for names would show its prompt on
    // standard output and could write a page.
    const RunResult result = run("cd.txt page.htm\n", c.arguments);
    EXPECT_EQ(result.status, 2) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_EQ(result.err, "cdlistpage: " + std::string(c.problem) + "\nTry 'cdlistpage --help'.\n")
        << label;
    // The count is the same only if the run left no new file, be it a page or a temporary one.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), files_before)
        << label;
  }
}

}  // namespace
