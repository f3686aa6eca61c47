/*
 * Runs the built program through the system's shell and gathers what it leaves behind. SetUp makes
 * two folders under one root, work and io, and moves the whole process into work, so a relative
 * name means the same file to a test and to the program it starts. A run first stores its input in
 * io, then starts the program with its streams redirected to files there, and result reads those
 * files back beside the exit status.
 */
#include "program_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "scratch_folder.h"

#ifdef _WIN32
// cmd.exe keeps what stands between the first and the last quote. The
// command is UTF-8, and goes to cmd.exe as the UTF-16 it stands for.
int run_command(const std::string& command) {
  const std::string quoted = '"' + command + '"';
  // UTF-16 takes no more units than UTF-8 takes bytes, so this room is enough; the call returns
  // the units written, and the resize cuts the rest off.
  std::wstring wide(quoted.size() + 1, L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, quoted.data(), static_cast<int>(quoted.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return _wsystem(wide.c_str());
}
#else
int run_command(const std::string& command) {
  const int status = std::system(command.c_str());
  // The wait status packs exit code and signal together: on Linux an exit with 1 arrives as 256,
  // from which WEXITSTATUS takes the 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Lines go in unescaped, so a caller passes "&amp;" where the page should show "&".
std::string page_with(const std::vector<std::string>& entry_lines) {
  std::string page = HEADER;
  for (const std::string& line : entry_lines) page += "\r\n<br>" + line;
  return page + FOOTER;
}

const std::string EXAMPLE_PAGE = page_with({
    "Artists",
    "Playlist - Summer 99.m3u",
    "readme.txt",
    ".",
    "..",
    "The Blue Notes",
    ".",
    "..",
    "01 - Midnight &amp; Rain.mp3",
    "02 - Sunrise &lt;Live&gt;.mp3",
    "03 - The Long Way Home (Extended Version).mp3",
});

// Looks at the folder itself, not its subfolders; the iterator leaves out "." and "..", so these
// never count.
std::vector<std::string> temporary_files(const fs::path& folder) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') found.push_back(name);
  }
  return found;
}

// A file that cannot be opened reads as empty, just like an empty one.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are out before a
  // program is started to read them.
  std::ofstream(path, std::ios::binary) << bytes;
}

void ProgramTest::SetUp() {
  root_ = scratch_folder_path("cdlistpage_test_");
  fs::remove_all(root_);
  fs::create_directories(root_ / "work");
  fs::create_directories(root_ / "io");
  previous_folder_ = fs::current_path();
  fs::current_path(root_ / "work");
  example_ = read_file(CDLISTPAGE_EXAMPLE);
  // Catches an example that could not be read, which would otherwise pass for an empty listing.
  ASSERT_FALSE(example_.empty());
  write_file("cd.txt", example_);
}

void ProgramTest::TearDown() {
  // Windows does not delete a folder that is some process's current one, so the move back comes
  // first.
  fs::current_path(previous_folder_);
  fs::remove_all(root_);
}

namespace {

std::string quoted_arguments(const std::vector<std::string>& arguments) {
  std::string quoted;
  for (const std::string& argument : arguments) quoted += quote(argument) + " ";
  return quoted;
}

}  // namespace

RunResult ProgramTest::run(const std::string& input, const std::vector<std::string>& arguments) {
  return result(run_shell(quoted_arguments(arguments) + redirections(input)));
}

#ifndef _WIN32
RunResult ProgramTest::run_through_pipe(const std::string& input,
                                        const std::vector<std::string>& arguments) {
  write_file(root_ / "io" / "stdin", input);
  // A pipeline's status is that of its last command, here the program and not cat.
  return result(run_command("cat " + quote_path(root_ / "io" / "stdin") + " | " +
                            quote_path(CDLISTPAGE_PROGRAM) + " " + quoted_arguments(arguments) +
                            "> " + quote_path(root_ / "io" / "stdout") + " 2> " +
                            quote_path(root_ / "io" / "stderr")));
}
#endif

std::string ProgramTest::redirections(const std::string& input) {
  write_file(root_ / "io" / "stdin", input);
  return "< " + quote_path(root_ / "io" / "stdin") + " > " + quote_path(root_ / "io" / "stdout") +
         " 2> " + quote_path(root_ / "io" / "stderr");
}

RunResult ProgramTest::result(int status) {
  return {status, read_file(root_ / "io" / "stdout"), read_file(root_ / "io" / "stderr")};
}

int ProgramTest::run_shell(const std::string& rest) {
  return run_command(quote_path(CDLISTPAGE_PROGRAM) + " " + rest);
}

#ifdef _WIN32
std::string quote(const std::string& text) {
  return '"' + text + '"';
}
#else
std::string quote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the text, adds an escaped
  // one and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
#endif

std::string quote_path(fs::path path) {
  return quote(path.make_preferred().u8string());
}
