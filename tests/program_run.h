// What the end-to-end tests share: a scratch folder for each test, and runs of
// the built cdlistpage in it, checked by its page, its output, its errors and
// its exit status.
#ifndef CDLISTPAGE_TESTS_PROGRAM_RUN_H_
#define CDLISTPAGE_TESTS_PROGRAM_RUN_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline const std::string LISTING_PROMPT = "Please enter the name of the input file: ";
inline const std::string PAGE_PROMPT = "Please enter the name of the output file: ";
inline const std::string PROMPTS = LISTING_PROMPT + PAGE_PROMPT;
inline const std::string HEADER =
    "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nMP3s on this CD\r\n\r\n</font>\r\n\r\n<br>";
inline const std::string FOOTER = "\r\n\r\n</body>\r\n</html>";

/// The page with one entry line for each of `entry_lines`, as written.
std::string page_with(const std::vector<std::string>& entry_lines);

/// The page of examples/cd-listing.txt.
extern const std::string EXAMPLE_PAGE;

/// What the tests write as a page that a run must leave as it is.
inline const std::string OLD_PAGE = "the old page";

/// True where the program runs under a sanitizer, whose shadow memory no
/// small limit on the address space leaves room for.
constexpr bool program_is_sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
  return false;
#endif
}

/// The hidden files in `folder`: temporary pages left behind.
std::vector<std::string> temporary_files(const fs::path& folder);

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& bytes);

/// `text` quoted for the shell as one argument.
std::string quote(const std::string& text);

/// `path` quoted for the shell, in the system's own spelling.
std::string quote_path(fs::path path);

/// Runs `command` through the shell (cmd.exe on Windows); yields its exit
/// status, or -1 when a signal ended it.
int run_command(const std::string& command);

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

/// Gives each test a fresh work folder as the current folder, with the example
/// listing in it as cd.txt; the program's standard input and output are kept
/// in files beside it.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs cdlistpage with `arguments` and with `input` as its whole standard
  /// input.
  RunResult run(const std::string& input, const std::vector<std::string>& arguments = {});

#ifndef _WIN32
  /// Runs cdlistpage like `run`, with `input` coming through a pipe.
  RunResult run_through_pipe(const std::string& input, const std::vector<std::string>& arguments);
#endif

  /// Runs cdlistpage through the shell with `rest` after the program's name,
  /// redirections included; yields its exit status.
  int run_shell(const std::string& rest);

  /// The redirections of standard input, output and error to the files that
  /// `run` reads.
  std::string redirections(const std::string& input);
  RunResult result(int status);

  fs::path root_;
  fs::path previous_folder_;
  std::string example_;
};

#endif  // CDLISTPAGE_TESTS_PROGRAM_RUN_H_
