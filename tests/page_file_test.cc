// End-to-end tests of how the page is written: aside, then put in the old
// page's place whole, or not at all.
#include <cstdint>
#include <string>
#include <vector>

#include "program_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace {

using PageFileTest = ProgramTest;

// The old page stands beside the listing, so this also shows that two files in
// one folder are not taken for one. A page whose name is as long as a name
// may be has a temporary file whose name holds only the start of it.
TEST_F(PageFileTest, ReplacesThePageWhole) {
  fs::create_directory("sub");
  const std::string longest_name = std::string(251, 'p') + ".htm";
  for (const std::string& page :
       {std::string("page.htm"), std::string("sub/page.htm"), longest_name}) {
    write_file(page, std::string(100000, 'o'));
    const RunResult result = run("", {"cd.txt", page});
    EXPECT_EQ(result.status, 0) << page;
    EXPECT_EQ(read_file(page), EXAMPLE_PAGE) << page;
  }
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});
  EXPECT_EQ(temporary_files("sub"), std::vector<std::string>{});
}

// Pages that are no regular files are written in place.
TEST_F(PageFileTest, DevicesAreWrittenInPlace) {
#ifdef _WIN32
  const char* null_device = "NUL";
#else
  const char* null_device = "/dev/null";
#endif
  const RunResult result = run("", {"cd.txt", null_device});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});
}

#ifndef _WIN32
/// A listing of about 1 MiB without an end marker, whose page is larger.
std::string long_listing() {
  const std::string line = "SONG     MP3  1,024  07-04-99  8:15p Song & more.mp3\r\n";
  std::string listing;
  while (listing.size() < (1 << 20)) listing += line;
  return listing;
}

TEST_F(PageFileTest, ReadErrorLeavesTheOldPage) {
  write_file("page.htm", OLD_PAGE);
  const RunResult result = run("", {"/proc/self/mem", "page.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: /proc/self/mem: Input/output error\n");
  EXPECT_EQ(read_file("page.htm"), OLD_PAGE);
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});
}

// The room set aside for a page as it is written, a step ahead of it, is
// given back: the page takes no more blocks than its size needs.
TEST_F(PageFileTest, APageKeepsNoRoomBeyondItsEnd) {
  write_file("big.txt", long_listing());
  for (const char* format : {"classic", "csv"}) {
    const RunResult result = run("", {"--format", format, "-o", "page", "big.txt"});
    ASSERT_EQ(result.status, 0) << format;
    struct stat page;
    ASSERT_EQ(stat("page", &page), 0);
    EXPECT_GT(page.st_size, 256 * 1024) << format;
    EXPECT_LE(static_cast<std::uint64_t>(page.st_blocks) * 512,
              static_cast<std::uint64_t>(page.st_size) + 64 * 1024)
        << format;
  }
}

// A full disk, on a small tmpfs where the test may mount one.
TEST_F(PageFileTest, FullDiskLeavesTheOldPage) {
  fs::create_directory("small");
  if (run_command("mount -t tmpfs -o size=64k cdlistpage-test small 2>/dev/null") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  write_file("big.txt", long_listing());
  write_file("small/page.htm", OLD_PAGE);
  const RunResult result = run("", {"big.txt", "small/page.htm"});
  const std::string old_page = read_file("small/page.htm");
  const std::vector<std::string> left = temporary_files("small");
  run_command("umount small");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: small/page.htm: No space left on device\n");
  EXPECT_EQ(old_page, OLD_PAGE);
  EXPECT_EQ(left, std::vector<std::string>{});
}

/// Starts cdlistpage with `arguments`, its output and errors discarded.
pid_t start_program(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(CDLISTPAGE_PROGRAM)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // as a shell starts it
    const int null_device = open("/dev/null", O_RDWR);
    dup2(null_device, STDOUT_FILENO);
    dup2(null_device, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The listing is a FIFO that the test feeds, so the run is surely under way,
// with a temporary page begun, when the signal comes. Every signal that ends
// the program and may be caught removes the temporary page.
TEST_F(PageFileTest, FatalSignalLeavesTheOldPage) {
  const std::string listing = long_listing();
  signal(SIGPIPE, SIG_IGN);  // a program that ended early fails the test, not the test run
  ASSERT_EQ(mkfifo("listing.fifo", 0600), 0);
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
        SIGXCPU, SIGIO, SIGPWR, SIGSYS, SIGABRT, SIGRTMIN, SIGRTMAX}) {
    write_file("page.htm", OLD_PAGE);
    const pid_t pid = start_program({"listing.fifo", "page.htm"});
    ASSERT_GT(pid, 0);
    const int feed = open("listing.fifo", O_WRONLY);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(write(feed, listing.data(), listing.size()), static_cast<ssize_t>(listing.size()));
    // The program has read all but what the FIFO holds, and so has written
    // some of the page; it now waits for more.
    for (int i = 0; i < 200 && temporary_files(".").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(temporary_files(".").size(), 1u) << signal_number;
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    close(feed);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    EXPECT_EQ(read_file("page.htm"), OLD_PAGE) << signal_number;
    EXPECT_EQ(temporary_files("."), std::vector<std::string>{}) << signal_number;
  }
}

TEST_F(PageFileTest, PermissionBitsAreKept) {
  write_file("page.htm", OLD_PAGE);
  fs::permissions("page.htm",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(run("", {"cd.txt", "page.htm"}).status, 0);
  EXPECT_EQ(read_file("page.htm"), EXAMPLE_PAGE);
  EXPECT_EQ(fs::status("page.htm").permissions(), static_cast<fs::perms>(0640));

  // A new page gets the permission bits of any new file.
  for (const mode_t mask : {022, 077}) {
    const mode_t before = umask(mask);
    EXPECT_EQ(run("", {"cd.txt", "new.htm"}).status, 0);
    umask(before);
    EXPECT_EQ(fs::status("new.htm").permissions(), static_cast<fs::perms>(0666 & ~mask)) << mask;
    fs::remove("new.htm");
  }
}

// Its folder would let a new page take its place, but a page that may not be
// written is refused. Root may write any page, so root runs the program as
// nobody.
TEST_F(PageFileTest, ReadOnlyPageIsRefused) {
  std::string as_user;
  if (geteuid() == 0) {
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (run_command(as_user + quote_path(CDLISTPAGE_PROGRAM) + " --version > /dev/null 2>&1") !=
        0) {
      GTEST_SKIP() << "nobody cannot run the program here";
    }
  }
  fs::permissions(".", fs::perms::all);
  write_file("page.htm", OLD_PAGE);
  fs::permissions("page.htm",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path errors = root_ / "io" / "stderr";
  EXPECT_EQ(run_command(as_user + quote_path(CDLISTPAGE_PROGRAM) + " cd.txt page.htm 2> " +
                        quote_path(errors)),
            1);
  EXPECT_EQ(read_file(errors), "cdlistpage: page.htm: Permission denied\n");
  EXPECT_EQ(read_file("page.htm"), OLD_PAGE);
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});
}

// A page name that is a symbolic link keeps its link; the file it leads to,
// in its own folder, is replaced.
TEST_F(PageFileTest, SymbolicLinksAreKept) {
  fs::create_directory("real");
  write_file("real/page.htm", OLD_PAGE);
  fs::create_symlink("real/page.htm", "link.htm");
  fs::create_symlink("link.htm", "link-to-link.htm");
  fs::create_symlink("new.htm", "real/dangling.htm");
  for (const char* link : {"link.htm", "link-to-link.htm", "real/dangling.htm"}) {
    const RunResult result = run("", {"cd.txt", link});
    EXPECT_EQ(result.status, 0) << link;
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(read_file(link), EXAMPLE_PAGE) << link;
    fs::remove("real/page.htm");
  }
  EXPECT_EQ(read_file("real/new.htm"), EXAMPLE_PAGE);
  EXPECT_EQ(temporary_files("."), std::vector<std::string>{});
  EXPECT_EQ(temporary_files("real"), std::vector<std::string>{});
}

// The same-file check never opens the page, so a FIFO page gets the page at
// once from a run that its reader waits for.
TEST_F(PageFileTest, FifoPageWithAReader) {
  ASSERT_EQ(mkfifo("page.fifo", 0600), 0);
  std::string received;
  std::thread reader([&received] { received = read_file("page.fifo"); });
  const int status = run_command("timeout 20 " + quote_path(CDLISTPAGE_PROGRAM) +
                                 " cd.txt page.fifo > /dev/null 2>&1");
  // Lets a reader still waiting for a writer go.
  const int unblock = open("page.fifo", O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) close(unblock);
  reader.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(received, EXAMPLE_PAGE);
}
#endif

}  // namespace
