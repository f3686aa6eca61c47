// End-to-end tests of the command line: names as arguments, the options, and
// usage errors.
#include <iterator>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using CommandLineTest = ProgramTest;

const std::string TITLED_HEADER =
    "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nRock &amp; &lt;Roll&gt;\r\n\r\n</font>\r\n\r\n<br>";

struct ConvertCase {
  std::vector<std::string> arguments;
  std::string input;
  std::string out;   // the whole of standard output
  std::string page;  // the file that holds the page, or "" for standard output
  std::string header = HEADER;
};

std::string with_header(const std::string& page, const std::string& header) {
  return header + page.substr(HEADER.size());
}

TEST_F(CommandLineTest, NamesAndOptions) {
  write_file("-dash.txt", example_);
  write_file("my list.txt", example_);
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
    if (!c.page.empty()) fs::remove(c.page);
    const RunResult result = run(c.input, c.arguments);
    EXPECT_EQ(result.status, 0) << label;
    EXPECT_EQ(result.out, c.out) << label;
    EXPECT_EQ(result.err, "") << label;
    EXPECT_EQ(read_file(c.page), with_header(EXAMPLE_PAGE, c.header)) << label;
  }
}

TEST_F(CommandLineTest, PageToStandardOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"cd.txt", "-"}, {"-", "-"}}) {
    const RunResult result = run(example_, arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, EXAMPLE_PAGE);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CommandLineTest, HelpAndVersion) {
  for (const char* help : {"-h", "--help"}) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{help}, {"cd.txt", help, "--bogus"}}) {
      const RunResult result = run("cd.txt page.htm\n", arguments);
      EXPECT_EQ(result.status, 0) << help;
      EXPECT_EQ(result.out.rfind("Usage: cdlistpage [OPTION]... [LISTING [PAGE]]\n", 0), 0u);
      for (const char* option : {"--title TEXT", "-h, --help", "--version", "Exit status"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
      }
      EXPECT_EQ(result.err, "");
    }
  }
  const RunResult result = run("", {"--version", "cd.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "cdlistpage " CDLISTPAGE_VERSION "\n");
  EXPECT_FALSE(fs::exists("page.htm"));
}

struct UsageErrorCase {
  std::vector<std::string> arguments;
  const char* problem;  // the first line on standard error, after "cdlistpage: "
};

// Each usage error is reported before any file is opened or asked for.
TEST_F(CommandLineTest, UsageErrors) {
  const UsageErrorCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x", "cd.txt", "page.htm"}, "unknown option '-x'"},
      {{"cd.txt", "page.htm", "--title"}, "option '--title' needs a value"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"--help=yes"}, "unknown option '--help=yes'"},
      {{"cd.txt", "page.htm", "third.htm"}, "one name too many: 'third.htm'"},
      {{"-"}, "'-' as the listing needs the page's name on the command line too"},
      {{"--title", "T", "-"}, "'-' as the listing needs the page's name on the command line too"},
      {{"", "page.htm"}, "an empty name is no file name"},
  };
  const auto files_before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  for (const UsageErrorCase& c : cases) {
    const std::string label = testing::PrintToString(c.arguments);
    const RunResult result = run("cd.txt page.htm\n", c.arguments);
    EXPECT_EQ(result.status, 2) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_EQ(result.err, "cdlistpage: " + std::string(c.problem) + "\nTry 'cdlistpage --help'.\n")
        << label;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), files_before)
        << label;
  }
}

}  // namespace
