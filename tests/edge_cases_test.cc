// End-to-end tests of the edges of a run: closed and broken standard streams,
// a page that is standard output under another name, a file size limit,
// folders that allow no temporary file, and names that hold control
// characters, threads that cannot start and memory that cannot be had. In
// each, the old page is compared byte for byte and the folder is looked at for
// temporary files left behind.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "program_run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using EdgeCaseTest = ProgramTest;

#ifndef _WIN32
/// A listing of about 3 MiB, whose page is larger than a pipe holds.
void write_big_listing(const fs::path& path) {
  std::ofstream listing(path, std::ios::binary);
  for (int i = 0; i < 60000; ++i) {
    listing << "SONG     MP3  1,024  07-04-99  8:15p Song number " << i << ".mp3\r\n";
  }
}

/// The page of a listing without entries.
const std::string EMPTY_PAGE = page_with({});

struct ShellCase {
  std::string command;  // after the program's name, redirections included
  bool size_limited;    // run under a file size limit of 64 KiB
  int status;
  std::string err;   // the whole of standard error
  std::string page;  // what page.htm holds afterwards
};

// Each command runs with an old page.htm beside it; standard error goes to a
// file of the test.
TEST_F(EdgeCaseTest, StandardStreamsAndFileSizeLimit) {
  write_big_listing("big.txt");
  const std::string program = quote_path(CDLISTPAGE_PROGRAM);
  ASSERT_EQ(run_command(program + " big.txt big.htm"), 0);
  const std::string big_page_start = read_file("big.htm").substr(0, 65536);
  const std::vector<ShellCase> cases = {
      // A closed standard stream is an error, never an empty one.
      {"- page.htm <&-", false, 1, "cdlistpage: standard input: Bad file descriptor\n", OLD_PAGE},
      {"cd.txt - >&-", false, 1, "cdlistpage: standard output: Bad file descriptor\n", OLD_PAGE},
      {"--help >&-", false, 1, "cdlistpage: write error: Bad file descriptor\n", OLD_PAGE},
      {"--help > /dev/full", false, 1, "cdlistpage: write error: No space left on device\n",
       OLD_PAGE},
      {"--version > /dev/full", false, 1, "cdlistpage: write error: No space left on device\n",
       OLD_PAGE},
      // A page that is standard output is written to it, appended where it
      // appends.
      {"cd.txt /dev/stdout >> page.htm", false, 0, "", OLD_PAGE + EXAMPLE_PAGE},
      {"cd.txt /dev/fd/1 >> page.htm", false, 0, "", OLD_PAGE + EXAMPLE_PAGE},
      {"cd.txt /proc/self/fd/1 >> page.htm", false, 0, "", OLD_PAGE + EXAMPLE_PAGE},
      {"cd.txt /dev/stdout > page.htm", false, 0, "", EXAMPLE_PAGE},
      // A file size limit is a write error like a full disk.
      {"big.txt page.htm", true, 1, "cdlistpage: page.htm: File too large\n", OLD_PAGE},
      {"big.txt - > page.htm", true, 1, "cdlistpage: standard output: File too large\n",
       big_page_start},
      // Names that stand for no page.
      {"cd.txt nodir/page.htm", false, 1, "cdlistpage: nodir/page.htm: No such file or directory\n",
       OLD_PAGE},
      {"cd.txt page.htm/", false, 1, "cdlistpage: page.htm/: Is a directory\n", OLD_PAGE},
      {"cd.txt nodir/", false, 1, "cdlistpage: nodir/: Is a directory\n", OLD_PAGE},
      // Control characters of names are shown as escapes.
      {quote("missing\nfile.txt") + " page.htm", false, 1,
       "cdlistpage: missing\\nfile.txt: No such file or directory\n", OLD_PAGE},
      {"cd.txt " + quote("no\x1b[2J\x7f\r/page.htm"), false, 1,
       "cdlistpage: no\\x1b[2J\\x7f\\r/page.htm: No such file or directory\n", OLD_PAGE},
      {"cd.txt " + quote("no\xc2\x9b"
                         "2J/page.htm"),
       false, 1, "cdlistpage: no\\u009b2J/page.htm: No such file or directory\n", OLD_PAGE},
  };
  const fs::path errors = root_ / "io" / "stderr";
  for (const ShellCase& c : cases) {
    write_file("page.htm", OLD_PAGE);
    const int status = run_command((c.size_limited ? "prlimit --fsize=65536 " : "") + program +
                                   " " + c.command + " 2> " + quote_path(errors));
    EXPECT_EQ(status, c.status) << c.command;
    EXPECT_EQ(read_file(errors), c.err) << c.command;
    EXPECT_EQ(read_file("page.htm"), c.page) << c.command;
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << c.command;
  }
}

struct PipeCase {
  std::vector<std::string> arguments;
  int broken;         // the descriptor that is a pipe nobody reads: 1 or 2
  bool pipe_ignored;  // the program starts with SIGPIPE ignored
  int status;         // the exit status, or 128 + the signal that ended it
  std::string err;    // standard error, where it is not the broken pipe
  std::string page;   // what page.htm holds afterwards
};

/// Runs cdlistpage as `c` says, the other of standard output and error going
/// to `other`; yields its exit status, or 128 + the signal that ended it.
int run_into_broken_pipe(const PipeCase& c, const fs::path& other) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);  // nobody reads
  std::vector<char*> argv{const_cast<char*>(CDLISTPAGE_PROGRAM)};
  for (const std::string& argument : c.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int file = open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(ends[1], c.broken);
    dup2(file, c.broken == 1 ? 2 : 1);
    signal(SIGPIPE, c.pipe_ignored ? SIG_IGN : SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A broken standard error loses the error line, never the page; a page
// written to a pipe that nobody reads ends the run quietly, as `cat` does.
TEST_F(EdgeCaseTest, BrokenPipes) {
  write_file("empty.txt", "");
  write_big_listing("big.txt");
  const std::vector<PipeCase> cases = {
      {{"empty.txt", "page.htm"}, 2, false, 0, "", EMPTY_PAGE},
      {{"cd.txt", "page.htm"}, 2, false, 0, "", EXAMPLE_PAGE},
      {{"missing.txt", "page.htm"}, 2, false, 1, "", OLD_PAGE},
      {{"big.txt", "-"}, 1, false, 128 + SIGPIPE, "", OLD_PAGE},
      {{"big.txt", "-"}, 1, true, 1, "", OLD_PAGE},
  };
  const fs::path other = root_ / "io" / "other";
  for (const PipeCase& c : cases) {
    const std::string label = c.arguments[0] + " " + c.arguments[1] + " broken " +
                              std::to_string(c.broken) + (c.pipe_ignored ? " ignored" : "");
    write_file("page.htm", OLD_PAGE);
    EXPECT_EQ(run_into_broken_pipe(c, other), c.status) << label;
    if (c.broken == 1) {
      EXPECT_EQ(read_file(other), c.err) << label;
    }
    EXPECT_EQ(read_file("page.htm"), c.page) << label;
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << label;
  }
}

#ifdef CDLISTPAGE_FAILING_READS
// A listing whose reads fail midway, as on a disk with an unreadable sector:
// in every format, one error line, exit status 1, the old page kept and no
// temporary file left. A listing of full paths fails so in its survey, and in
// its second reading, by positioned reads, once the survey has read it all;
// a listing in UTF-16 as it is copied into its temporary file.
TEST_F(EdgeCaseTest, AListingThatCannotBeReadKeepsTheOldPage) {
  write_big_listing("big.txt");
  {
    std::string utf16 = "\xFF\xFE";
    for (const char c : read_file("big.txt")) (utf16 += c) += '\0';
    write_file("big16.txt", utf16);
  }
  fs::create_directory("spool");
  setenv("TMPDIR", fs::absolute("spool").c_str(), 1);
  {
    std::ofstream paths("paths.txt", std::ios::binary);
    for (int i = 0; i < 60000; ++i) paths << "D:\\Folder " << i / 10 << "\\Song " << i << "\r\n";
  }
  setenv("CDLISTPAGE_FAILING_FROM", "1000000", 1);
  setenv("LD_PRELOAD", CDLISTPAGE_FAILING_READS, 1);
  // AddressSanitizer's runtime, in its build, comes after the shim.
  const char* const asan_options = std::getenv("ASAN_OPTIONS");
  const std::string kept_asan_options = asan_options ? asan_options : "";
  setenv("ASAN_OPTIONS", (kept_asan_options + ":verify_asan_link_order=0").c_str(), 1);
  struct Failure {
    const char* listing;
    bool positioned_only;  // only positioned reads fail
  };
  for (const Failure failure : {Failure{"big.txt", false}, Failure{"big16.txt", false},
                                Failure{"paths.txt", false}, Failure{"paths.txt", true}}) {
    setenv("CDLISTPAGE_FAILING_FILE", fs::absolute(failure.listing).c_str(), 1);
    if (failure.positioned_only) {
      setenv("CDLISTPAGE_FAILING_POSITIONED_ONLY", "1", 1);
    } else {
      unsetenv("CDLISTPAGE_FAILING_POSITIONED_ONLY");
    }
    for (const std::string format : {"classic", "csv", "jsonl", "catalog"}) {
      const std::string label =
          failure.listing + std::string(failure.positioned_only ? " pread " : " ") + format;
      write_file("page.htm", OLD_PAGE);
      const RunResult result = run("", {"--format", format, "-o", "page.htm", failure.listing});
      EXPECT_EQ(result.status, 1) << label;
      EXPECT_EQ(result.err,
                "cdlistpage: " + std::string(failure.listing) + ": Input/output error\n")
          << label;
      EXPECT_EQ(read_file("page.htm"), OLD_PAGE) << label;
      EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << label;
      EXPECT_TRUE(fs::is_empty("spool")) << label;
    }
  }
  unsetenv("TMPDIR");
  unsetenv("CDLISTPAGE_FAILING_POSITIONED_ONLY");
  unsetenv("LD_PRELOAD");
  if (asan_options) {
    setenv("ASAN_OPTIONS", kept_asan_options.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  unsetenv("CDLISTPAGE_FAILING_FILE");
  unsetenv("CDLISTPAGE_FAILING_FROM");
  // The same listings read where their reads do not fail.
  EXPECT_EQ(run("", {"--format", "csv", "-o", "page.htm", "big.txt"}).status, 0);
  EXPECT_EQ(run("", {"--format", "csv", "-o", "page.htm", "paths.txt"}).status, 0);
}
#endif

/// The start of a command that runs what follows as a user other than root,
/// where the test runs as root: the folder's permissions then bind the
/// program. Empty when the test runs as another user already; nullopt when
/// no other user may run the program here.
std::optional<std::string> as_other_user() {
  if (geteuid() != 0) return "";
  const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  if (run_command(as_nobody + quote_path(CDLISTPAGE_PROGRAM) + " --version > /dev/null 2>&1") !=
      0) {
    return std::nullopt;
  }
  return as_nobody;
}

struct FolderCase {
  std::string page;
  int status;
  std::string err;
  std::string page_after;  // what the page holds afterwards
};

// A folder that allows no temporary file, or no rename over the page, still
// gets a page that may be written: it is written in place.
TEST_F(EdgeCaseTest, FoldersThatAllowNoTemporaryFile) {
  const std::optional<std::string> as_user = as_other_user();
  if (!as_user) GTEST_SKIP() << "no user but root may run the program here";
  fs::permissions(".", fs::perms::all);
  const fs::perms writable_by_all = fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::group_write |
                                    fs::perms::others_read | fs::perms::others_write;
  fs::create_directory("ro");
  fs::create_directory("sticky");
  const std::vector<FolderCase> cases = {
      {"ro/page.htm", 0, "", EXAMPLE_PAGE},
      {"ro/new.htm", 1, "cdlistpage: ro/new.htm: Permission denied\n", ""},
      {"sticky/page.htm", 0, "", EXAMPLE_PAGE},
  };
  const fs::path errors = root_ / "io" / "stderr";
  for (const FolderCase& c : cases) {
    fs::permissions("ro", fs::perms::all);
    write_file("ro/page.htm", OLD_PAGE);
    write_file("sticky/page.htm", OLD_PAGE);
    fs::permissions("ro/page.htm", writable_by_all);
    fs::permissions("sticky/page.htm", writable_by_all);
    fs::permissions("ro", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // Sticky and writable by all, as /tmp is: root's page there may be
    // written but not replaced by another user.
    fs::permissions("sticky", fs::perms::all | fs::perms::sticky_bit);
    const int status = run_command(*as_user + quote_path(CDLISTPAGE_PROGRAM) + " cd.txt " + c.page +
                                   " 2> " + quote_path(errors));
    EXPECT_EQ(status, c.status) << c.page;
    EXPECT_EQ(read_file(errors), c.err) << c.page;
    if (c.status == 0) {
      EXPECT_EQ(read_file(c.page), c.page_after) << c.page;
    } else {
      EXPECT_FALSE(fs::exists(c.page)) << c.page;
    }
    EXPECT_EQ(temporary_files("ro"), std::vector<std::string>{}) << c.page;
    EXPECT_EQ(temporary_files("sticky"), std::vector<std::string>{}) << c.page;
  }
  fs::permissions("ro", fs::perms::all);
}

/// A listing of `folders` folders of twelve files each, about 1 KiB a
/// folder: enough parts for every helper of the records.
void write_listing_of_folders(const fs::path& path, int folders) {
  std::ofstream listing(path, std::ios::binary);
  listing << "\r\n Volume in drive D is MP3_CD\r\n Volume Serial Number is 3F21-0A1C\r\n";
  for (int folder = 0; folder < folders; ++folder) {
    listing << "\r\n Directory of D:\\FOLDER" << folder << "\r\n\r\n";
    for (int file = 0; file < 12; ++file) {
      listing << "SONG" << file << "~1   MP3  4,523,008  07-04-99  8:15p Song number " << file
              << " of folder " << folder << ".mp3\r\n";
    }
    listing << "       12 file(s)     54,276,096 bytes\r\n";
  }
}

const std::vector<std::string> FORMATS = {"classic", "csv", "jsonl", "catalog"};

// Where no helping thread can start (each thread's stack larger than the
// address space allows), every format of a listing and of a folder is
// written all the same, on the run's own thread, as without the limit.
TEST_F(EdgeCaseTest, HelpingThreadsThatCannotStart) {
  if (program_is_sanitized()) GTEST_SKIP() << "a sanitizer needs more address space";
  write_listing_of_folders("many.txt", 2000);
  fs::create_directories("folder/Album");
  write_file("folder/Album/01 - Song.mp3", "song");
  const std::string program = quote_path(CDLISTPAGE_PROGRAM);
  const fs::path errors = root_ / "io" / "stderr";
  for (const std::string listing : {"many.txt", "folder"}) {
    for (const std::string& format : FORMATS) {
      const auto arguments = [&](const std::string& output) {
        return " --format " + format + " -o " + output + " " + listing;
      };
      ASSERT_EQ(run_command(program + arguments("free.out")), 0) << format;
      const int status = run_command("prlimit --stack=4000000000 --as=1000000000 " + program +
                                     arguments("limited.out") + " 2> " + quote_path(errors));
      EXPECT_EQ(status, 0) << listing << " " << format;
      EXPECT_EQ(read_file(errors), "") << listing << " " << format;
      EXPECT_TRUE(read_file("limited.out") == read_file("free.out")) << listing << " " << format;
    }
  }
}

// Under an address space smaller than a listing, each format either writes
// the whole of its output, as without the limit, or fails in one line that
// names the listing or the page: never an abort, the old page kept, no
// temporary file left. (Today the records' formats fail, as they hold the
// listing whole; the classic page needs a few MiB whatever the listing.)
TEST_F(EdgeCaseTest, MemoryThatCannotBeHad) {
  if (program_is_sanitized()) GTEST_SKIP() << "a sanitizer needs more address space";
  write_listing_of_folders("many.txt", 24000);  // 24 MiB
  const std::string program = quote_path(CDLISTPAGE_PROGRAM);
  const fs::path errors = root_ / "io" / "stderr";
  for (const std::string& format : FORMATS) {
    const auto arguments = [&](const std::string& output) {
      return " --format " + format + " -o " + output + " many.txt";
    };
    ASSERT_EQ(run_command(program + arguments("free.out")), 0) << format;
    write_file("page.htm", OLD_PAGE);
    const int status = run_command("prlimit --as=20000000 " + program + arguments("page.htm") +
                                   " 2> " + quote_path(errors));
    const std::string error = read_file(errors);
    if (status == 0) {
      EXPECT_EQ(error, "") << format;
      EXPECT_TRUE(read_file("page.htm") == read_file("free.out")) << format;
    } else {
      EXPECT_EQ(status, 1) << format;
      EXPECT_TRUE(error == "cdlistpage: many.txt: Cannot allocate memory\n" ||
                  error == "cdlistpage: page.htm: Cannot allocate memory\n")
          << format << ": " << error;
      EXPECT_EQ(read_file("page.htm"), OLD_PAGE) << format;
    }
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << format;
  }
}

#endif

#ifdef _WIN32
// Control characters of names are shown as escapes, though Windows takes
// none of them in a name.
TEST_F(EdgeCaseTest, ControlCharactersInNames) {
  write_file("page.htm", OLD_PAGE);
  const RunResult result = run("", {"cd.txt", "no\x1b[2J\tpage.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: no\\x1b[2J\\tpage.htm: Invalid argument\n");
  EXPECT_EQ(read_file("page.htm"), OLD_PAGE);
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});
}

// A read-only page is refused, as the Linux build refuses a page it may not
// write; the attributes of any other are kept.
TEST_F(EdgeCaseTest, PageAttributes) {
  write_file("page.htm", OLD_PAGE);
  ASSERT_TRUE(SetFileAttributesW(L"page.htm", FILE_ATTRIBUTE_READONLY));
  RunResult result = run("", {"cd.txt", "page.htm"});
  SetFileAttributesW(L"page.htm", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: page.htm: Permission denied\n");
  EXPECT_EQ(read_file("page.htm"), OLD_PAGE);
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});

  // Wine keeps some attributes only: those it gives back are compared.
  ASSERT_TRUE(SetFileAttributesW(
      L"page.htm", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  const DWORD before = GetFileAttributesW(L"page.htm");
  result = run("", {"cd.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(GetFileAttributesW(L"page.htm"), before);
  EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE);
  SetFileAttributesW(L"page.htm", FILE_ATTRIBUTE_NORMAL);
}

// A folder where no new file may be made still gets a page that may be
// written. Where the test may make files in a read-only folder (an
// administrator, or root under Wine), it cannot show this.
TEST_F(EdgeCaseTest, ReadOnlyFolder) {
  fs::create_directory("ro");
  write_file("ro/page.htm", OLD_PAGE);
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  const bool files_made = std::ofstream("ro/probe.txt").good();
  if (files_made) {
    fs::permissions("ro", fs::perms::all);
    GTEST_SKIP() << "a new file may be made in a read-only folder here";
  }
  const RunResult result = run("", {"cd.txt", "ro\\page.htm"});
  fs::permissions("ro", fs::perms::all);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file("ro/page.htm"), EXAMPLE_PAGE);
  EXPECT_EQ(temporary_files("ro"), std::vector<std::string>{});
}
#endif

}  // namespace
