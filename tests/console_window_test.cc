// End-to-end tests of the Windows program in a console window of its own, as
// started from Explorer: it tells what happened and waits for Enter before
// the window closes. The tests' program has no such console, so they ask for
// one through CDLISTPAGE_TEST_OWN_CONSOLE.
#include <cstdlib>
#include <string>

#include "program_run.h"

#ifdef _WIN32

namespace {

const std::string CLOSE_PROMPT = "Press Enter to close this window.";

class ConsoleWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    _putenv("CDLISTPAGE_TEST_OWN_CONSOLE=1");
  }
  void TearDown() override {
    _putenv("CDLISTPAGE_TEST_OWN_CONSOLE=");
    ProgramTest::TearDown();
  }
};

TEST_F(ConsoleWindowTest, TellsWhatHappenedAndWaitsForEnter) {
  fs::create_directories("CD/Music");
  write_file("CD/Music/Song One.mp3", "");
  const std::string folder = fs::current_path().make_preferred().u8string();
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out, err;
  } cases[] = {
      {{},
       "cd.txt cd.htm\n\n",
       0,
       PROMPTS + CLOSE_PROMPT,
       "cdlistpage: wrote " + folder + "\\cd.htm (11 entries)\n"},
      // A folder dropped onto the program: the page is asked for.
      {{"CD"},
       "cd.htm\n\n",
       0,
       PAGE_PROMPT + CLOSE_PROMPT,
       "cdlistpage: wrote " + folder + "\\cd.htm (2 entries)\n"},
      {{},
       "nofile.txt\n\n",
       1,
       LISTING_PROMPT + CLOSE_PROMPT,
       "cdlistpage: nofile.txt: No such file or directory\n"},
      {{"cd.txt", "-"},
       "",
       0,
       EXAMPLE_PAGE + CLOSE_PROMPT,
       "cdlistpage: wrote standard output (11 entries)\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = run(c.input, c.arguments);
    EXPECT_EQ(result.status, c.status) << c.input;
    EXPECT_EQ(result.out, c.out) << c.input;
    EXPECT_EQ(result.err, c.err) << c.input;
  }
}

}  // namespace

#endif  // _WIN32
