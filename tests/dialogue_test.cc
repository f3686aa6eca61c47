// End-to-end tests of the dialogue's answers: quoted names, refused answers,
// and reading no further than the answers.
#include <iterator>
#include <string>
#include <vector>

#include "program_run.h"

#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using DialogueTest = ProgramTest;

const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";

struct AnswersCase {
  std::string input;
  std::string page;  // the file that gets the page
};

TEST_F(DialogueTest, Answers) {
  write_file("my list.txt", example_);
  const AnswersCase cases[] = {
      {"cd.txt page.htm\n", "page.htm"},                   // one line answers both prompts
      {"\n   \n\tcd.txt\n\n  page.htm  \n", "page.htm"},   // blank lines are no answer
      {"cd.txt\r\npage.htm\r\n", "page.htm"},              // CR LF typed line ends
      {"cd.txt\npage.htm", "page.htm"},                    // no line end after the last answer
      {"cd.txt page.htm \t\r\nmore words\n", "page.htm"},  // later lines stay unread
      {"\"my list.txt\" \"my page.htm\"\n", "my page.htm"},
      {"\"my list.txt\"\n  \"my page.htm\"", "my page.htm"},
      {"\"cd.txt\"\t\"page.htm\"\r\n", "page.htm"},
      {BYTE_ORDER_MARK + "cd.txt\r\npage.htm\r\n", "page.htm"},  // saved by Notepad
      {BYTE_ORDER_MARK + "\"my list.txt\" page.htm\n", "page.htm"},
#ifndef _WIN32
      {"cd.txt " + BYTE_ORDER_MARK + "page.htm\n",
       BYTE_ORDER_MARK + "page.htm"},             // at the start only
      {"cd.txt \"page\r.htm\"\n", "page\r.htm"},  // a CR that ends no line is the name's
#endif
  };
  for (const AnswersCase& c : cases) {
    fs::remove(c.page);
    const RunResult result = run(c.input);
    EXPECT_EQ(result.status, 0) << c.input;
    EXPECT_EQ(result.out, PROMPTS) << c.input;
    EXPECT_EQ(result.err, "") << c.input;
    EXPECT_EQ(read_file(c.page), EXAMPLE_PAGE) << c.input;
  }
}

struct RefusedCase {
  std::string input;
  std::string message;  // the whole of standard error
  bool both_prompts_shown;
};

// A refused answer is reported before any file is opened: the folder stays as
// it was.
TEST_F(DialogueTest, RefusedAnswers) {
  const std::string too_long(32768, 'n');
  const std::vector<RefusedCase> cases = {
      {"cd.txt My Page.htm\n",
       "cdlistpage: My: more follows on its line; put a name with spaces in double quotes\n", true},
      {"cd.txt\npage.htm and more\n",
       "cdlistpage: page.htm: more follows on its line; put a name with spaces in double quotes\n",
       true},
      {"\"my list.txt page.htm\n",
       "cdlistpage: \"my list.txt page.htm: the closing double quote is missing\n", false},
      // The CR of a CR LF ends the line, and is no part of the name shown.
      {"\"My Music\\list.txt\r\n",
       "cdlistpage: \"My Music\\list.txt: the closing double quote is missing\n", false},
      {"cd.txt\r\n\"page.htm\r\n", "cdlistpage: \"page.htm: the closing double quote is missing\n",
       true},
      {"\"\"\n", "cdlistpage: empty name given for the input file\n", false},
      {"cd.txt \"\"\n", "cdlistpage: empty name given for the output file\n", true},
      // A listing that cannot be opened is reported before the page is asked for.
      {"nofile.txt page.htm\n", "cdlistpage: nofile.txt: No such file or directory\n", false},
#ifdef _WIN32
      // Control characters of a name are shown as escapes.
      {"\"new\tline\x1b[2J\" page.htm\n", "cdlistpage: new\\tline\\x1b[2J: Invalid argument\n",
       false},
#else
      // Control characters of a name are shown as escapes.
      {"\"new\tline\x1b[2J\" page.htm\n",
       "cdlistpage: new\\tline\\x1b[2J: No such file or directory\n", false},
#endif
      {"cd.txt \"page.htm", "cdlistpage: \"page.htm: the closing double quote is missing\n", true},
      {"\"my list\".txt page.htm\n",
       "cdlistpage: \"my list\": a closing double quote must end the name\n", false},
      {std::string("cd\0.txt page.htm\n", 16),
       "cdlistpage: standard input: the name of the input file holds a NUL byte\n", false},
      {"cd.txt " + too_long + "\n",
       "cdlistpage: standard input: the name of the output file is longer than 32767 bytes\n",
       true},
      {"", "cdlistpage: standard input ended: no name given for the input file\n", false},
      {"cd.txt\n \n", "cdlistpage: standard input ended: no name given for the output file\n",
       true},
  };
  const auto files_before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  for (const RefusedCase& c : cases) {
    const std::string label = c.input.substr(0, 40);
    const RunResult result = run(c.input);
    EXPECT_EQ(result.status, 1) << label;
    EXPECT_EQ(result.err, c.message) << label;
    EXPECT_EQ(result.out, c.both_prompts_shown ? PROMPTS : LISTING_PROMPT) << label;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), files_before)
        << label;
  }
}

// The longest answer taken is tried as a name.
TEST_F(DialogueTest, LongestAnswerIsTried) {
  const RunResult result = run(std::string(32767, 'n') + " page.htm\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.find("longer than"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists("page.htm"));
}

#ifndef _WIN32
// The answers are read byte by byte, so a listing read from the same pipe
// starts right after them.
TEST_F(DialogueTest, ListingOnStandardInputAfterTheAnswers) {
  const RunResult result = run_through_pipe("/dev/stdin page.htm\n" + example_, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE);
}

TEST_F(DialogueTest, ReadErrorOnStandardInput) {
  EXPECT_EQ(run_shell("cd.txt < . 2> err.txt"), 1);
  EXPECT_EQ(read_file("err.txt"), "cdlistpage: standard input: Is a directory\n");
}

// A closed standard stream is opened on the null device, so no file that the
// program opens takes its place; answers read from a closed standard input
// are an error, not an empty answer.
TEST_F(DialogueTest, ClosedStandardStreams) {
  EXPECT_EQ(run_shell("cd.txt <&- 2> err.txt"), 1);
  EXPECT_EQ(read_file("err.txt"), "cdlistpage: standard input: Bad file descriptor\n");
  EXPECT_EQ(read_file("cd.txt"), example_);
  EXPECT_EQ(run_shell("cd.txt page.htm <&- >&- 2>&-"), 0);
  EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE);
  // The error line goes nowhere, and never into the page.
  EXPECT_EQ(run_shell("/proc/self/mem page.htm >&- 2>&-"), 1);
  EXPECT_EQ(read_file("page.htm").find("cdlistpage"), std::string::npos);
}

// Typed at a terminal, the rest of a refused line is read and dropped: it must
// not reach the shell as a command once the program has ended. The shell's own
// `read` after the program shows what was left on the terminal.
TEST_F(DialogueTest, RefusedTypedLineStaysOutOfTheShell) {
  const std::string lines[] = {
      "cd.txt My Page.htm\n",
      "cd.txt \"page.htm\"x rm -rf here\n",
  };
  for (const std::string& typed : lines) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_NE(child, -1);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", "\"$0\"; read -r line; printf %s \"$line\" > left.txt",
            CDLISTPAGE_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string input = typed + "next line\n";
    ASSERT_EQ(write(terminal, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    char echoed[4096];
    while (read(terminal, echoed, sizeof echoed) > 0) continue;  // until the shell ends
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(terminal);
    EXPECT_EQ(read_file("left.txt"), "next line") << typed;
    EXPECT_FALSE(fs::exists("page.htm")) << typed;
  }
}

// One Ctrl-D typed at a prompt ends the dialogue: what is typed after it is
// never taken as an answer.
TEST_F(DialogueTest, OneEndOfInputAtATerminalEndsTheDialogue) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x04"
       "cd.txt cat\n",
       "input file"},
      {"cd.txt\n\x04"
       "cat\n",
       "output file"},
  };
  for (const auto& [typed, which_file] : cases) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_NE(child, -1);
    if (child == 0) {
      execl(CDLISTPAGE_PROGRAM, CDLISTPAGE_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string shown;
    char echoed[4096];
    for (ssize_t size; (size = read(terminal, echoed, sizeof echoed)) > 0;)
      shown.append(echoed, size);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << which_file;
    EXPECT_NE(shown.find("cdlistpage: standard input ended: no name given for the " + which_file),
              std::string::npos)
        << shown;
    EXPECT_FALSE(fs::exists("cat")) << which_file;
  }
}
#endif

// A folder named at the prompt is read directly, as on the command line.
TEST_F(DialogueTest, FolderAnswered) {
  fs::create_directories("CD/Music");
  write_file("CD/Music/Song One.mp3", "");
  for (const auto& [arguments, input] :
       {std::pair<std::vector<std::string>, std::string>{{}, "CD cd.htm\n"},
        {{"CD"}, "cd.htm\n"}}) {
    fs::remove("cd.htm");
    const RunResult result = run(input, arguments);
    EXPECT_EQ(result.status, 0) << input;
    EXPECT_EQ(result.err, "") << input;
    EXPECT_NE(read_file("cd.htm").find("<br>Song One.mp3"), std::string::npos) << input;
  }
}

}  // namespace
