// The file and console layer on POSIX systems: plain descriptors.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_system.h"

namespace {

/// The most that one read or write call is asked to move.
constexpr std::size_t MAX_TRANSFER = 1 << 30;
/// The most blocks of one writev: the least IOV_MAX that POSIX allows.
constexpr std::size_t MAX_VECTORS = 1024;

/// Links followed from a page's name before it counts as a loop.
constexpr int MAX_LINKS = 40;

/// The temporary page that an interrupt removes, or null. This is the
/// program's one static: a signal handler can reach nothing else, and an
/// atomic pointer is safe to read in one.
std::atomic<const char*> temporary_page{nullptr};

extern "C" void remove_temporary_page_and_end(int signal_number) {
  if (const char* name = temporary_page.load()) unlink(name);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);  // ends the program with the usual status
}

/// The signals whose default is to end the program and that a handler may
/// catch, each of which removes a temporary page before it ends the program.
/// SIGXFSZ is not among them: the program ignores it, so that a write past
/// the file size limit fails with EFBIG as a write to a full disk does.
std::vector<int> fatal_signals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE,
                              SIGALRM, SIGTERM, SIGXCPU, SIGPROF, SIGVTALRM, SIGSYS};
#ifdef __linux__
  signals.insert(signals.end(), {SIGSTKFLT, SIGIO, SIGPWR});
#endif
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    signals.push_back(signal_number);
  }
  return signals;
}

/// Holds the fatal signals back for its lifetime, so that none comes between
/// making a temporary file and making the signals remove it.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal_number : fatal_signals()) sigaddset(&signals, signal_number);
    pthread_sigmask(SIG_BLOCK, &signals, &held_);
  }
  ~FatalSignalsHeld() { pthread_sigmask(SIG_SETMASK, &held_, nullptr); }

 private:
  sigset_t held_;
};

/// The file that `name` leads to through symbolic links, itself when it is no
/// link or does not exist; nullopt, with errno set, when the links cannot be
/// followed.
std::optional<std::string> follow_links(std::string name) {
  for (int links = 0;; ++links) {
    struct stat status;
    if (lstat(name.c_str(), &status) != 0) {
      if (errno == ENOENT) return name;
      return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) return name;
    if (links == MAX_LINKS) {
      errno = ELOOP;
      return std::nullopt;
    }
    std::optional<std::string> target = link_target(AT_FDCWD, name.c_str(), status);
    if (!target) return std::nullopt;
    name = (*target)[0] == '/' ? *target : folder_of(name) + *target;
  }
}

/// The permission bits of a new file.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FileIdentity identity_in(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

std::optional<std::string> link_target(int folder, const char* name, const struct stat& status) {
  std::vector<char> target(std::max<std::size_t>(status.st_size, 255) + 1);
  for (;;) {
    const ssize_t size = readlinkat(folder, name, target.data(), target.size());
    if (size < 0) return std::nullopt;
    if (static_cast<std::size_t>(size) < target.size()) return std::string(target.data(), size);
    target.resize(target.size() * 2);  // the link changed since its status was read
  }
}

File::~File() {
  if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

bool File::open_for_reading(const std::string& name) {
  descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return fail(errno);
  struct stat status;
  if (fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode)) return fail(EISDIR);
  return true;
}

bool File::open_in_place(const std::string& name) {
  descriptor_ = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  return descriptor_ >= 0 || fail(errno);
}

bool File::allows(Access access) const {
  const int flags = fcntl(descriptor_, F_GETFL);
  if (flags < 0) return false;
  return (flags & O_ACCMODE) != (access == Access::read ? O_WRONLY : O_RDONLY);
}

std::ptrdiff_t File::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(descriptor_, buffer, std::min(size, MAX_TRANSFER));
    if (count >= 0) return count;
    if (errno != EINTR) {
      fail(errno);
      return -1;
    }
  }
}

bool File::write(std::string_view bytes) {
  return write(&bytes, 1);
}

bool File::write(const std::string_view* blocks, std::size_t count) {
  std::size_t written_of_first = 0;  // of blocks[0], written already
  while (count != 0) {
    iovec vectors[MAX_VECTORS];
    std::size_t vector_count = 0, size = 0;
    for (; vector_count < std::min(count, MAX_VECTORS) && size < MAX_TRANSFER; ++vector_count) {
      const std::string_view block =
          blocks[vector_count].substr(vector_count == 0 ? written_of_first : 0);
      vectors[vector_count].iov_base = const_cast<char*>(block.data());
      vectors[vector_count].iov_len = std::min(block.size(), MAX_TRANSFER - size);
      size += vectors[vector_count].iov_len;
    }
    const ssize_t result = ::writev(descriptor_, vectors, static_cast<int>(vector_count));
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) return fail(errno);
    // Past the blocks written whole, to where the next write begins.
    std::size_t left = static_cast<std::size_t>(result);
    while (count != 0 && left >= blocks[0].size() - written_of_first) {
      left -= blocks[0].size() - written_of_first;
      written_of_first = 0;
      ++blocks;
      --count;
    }
    written_of_first += left;
  }
  return true;
}

bool File::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (!owned_ || descriptor < 0) return true;
  return ::close(descriptor) == 0 || fail(errno);
}

std::optional<FileIdentity> File::identity() const {
  struct stat status;
  if (fstat(descriptor_, &status) != 0) return std::nullopt;
  return identity_in(status);
}

bool File::is_disk_file() const {
  struct stat status;
  return fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<LocalTime> local_time(std::time_t time) {
  std::tm local;
  if (!localtime_r(&time, &local)) return std::nullopt;
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min};
}

std::optional<LocalTime> local_time_now() {
  return local_time(std::time(nullptr));
}

std::optional<LocalTime> File::modified() const {
  struct stat status;
  if (fstat(descriptor_, &status) != 0) return std::nullopt;
  return local_time(status.st_mtime);
}

std::uint64_t File::disk_size() const {
  struct stat status;
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

std::ptrdiff_t File::read_at(char* buffer, std::size_t size, std::uint64_t offset,
                             int& error) const {
  for (;;) {
    const ssize_t count =
        ::pread(descriptor_, buffer, std::min(size, MAX_TRANSFER), static_cast<off_t>(offset));
    if (count >= 0) return count;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

bool File::seek_to(std::uint64_t offset) {
  return lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) >= 0 || fail(errno);
}

std::optional<std::uint64_t> File::read_position() const {
  if (!is_disk_file()) return std::nullopt;
  const off_t at = lseek(descriptor_, 0, SEEK_CUR);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint64_t>(at);
}

bool PageFile::open(const std::string& name) {
  if (is_standard_output(name) && file_.open_standard_output()) return true;
  if (!name.empty() && name.back() == '/') return fail(EISDIR);
  struct stat status;
  const bool exists = stat(name.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && S_ISDIR(status.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(status.st_mode)) return file_.open_in_place(name) || fail(file_.error());
  // A page that may not be written is refused, though its folder would let
  // a new file take its place.
  if (exists && access(name.c_str(), W_OK) != 0) return fail(errno);
  const std::optional<std::string> page = follow_links(name);
  if (!page) return fail(errno);
  if (!open_temporary(*page)) {
    // A folder that allows no new file may still allow the page's own.
    return exists && (error_ == EACCES || error_ == EPERM) &&
           (file_.open_in_place(*page) || fail(file_.error()));
  }
  if (fchmod(file_.descriptor_, exists ? status.st_mode & 07777 : new_file_mode()) != 0) {
    fail(errno);
    discard();
    return false;
  }
  return true;
}

bool PageFile::create_temporary(std::string name) {
  name += "XXXXXX";
  FatalSignalsHeld held;  // no signal comes between making the file and its removal on one
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return fail(errno);
  file_.adopt(descriptor);
  temporary_ = std::move(name);
  remove_on_interrupt(temporary_.c_str());
  return true;
}

bool TemporaryFile::open() {
  const char* const folder = std::getenv("TMPDIR");
  name_ = folder && *folder ? folder : "/tmp";
  if (name_.back() != '/') name_ += '/';
  name_ += "cdlistpage-XXXXXX";
  FatalSignalsHeld held;  // no signal comes between making the file and unlinking it
  const int descriptor = mkostemp(name_.data(), O_CLOEXEC);
  if (descriptor < 0) return file_.fail(errno);
  file_.adopt(descriptor);
  return unlink(name_.c_str()) == 0 || file_.fail(errno);
}

bool PageFile::rename_temporary() {
  return rename(temporary_.c_str(), page_.c_str()) == 0 || fail(errno);
}

bool PageFile::open_temporary_to_copy(File& aside) {
  return aside.open_for_reading(temporary_);  // a signal removes it open or not
}

bool PageFile::set_aside(std::uint64_t from, std::uint64_t size) {
#if defined(FALLOC_FL_KEEP_SIZE)
  return fallocate(file_.descriptor_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                   static_cast<off_t>(size)) == 0;
#else
  (void)from;
  (void)size;
  return false;
#endif
}

void PageFile::give_back_room() {
  // Cut to the size it has, the file keeps no block beyond its end; where
  // that fails, the page is whole all the same, and only its room is kept.
  // (The result is held, as _FORTIFY_SOURCE asks, though nothing depends on it.)
  const int cut = ftruncate(file_.descriptor_, static_cast<off_t>(written_));
  static_cast<void>(cut);
}

void PageFile::remove_temporary() {
  unlink(temporary_.c_str());
}

// Only signals left to their default are taken: those that the program was
// started to ignore stay ignored, and those that a runtime catches (the
// sanitizers' SIGSEGV) stay its own.
void PageFile::remove_on_interrupt(const char* name) {
  temporary_page.store(name);
  if (!name) return;
  for (int signal_number : fatal_signals()) {
    struct sigaction action {};
    if (sigaction(signal_number, nullptr, &action) != 0 || (action.sa_flags & SA_SIGINFO) != 0 ||
        action.sa_handler != SIG_DFL) {
      continue;
    }
    action.sa_handler = remove_temporary_page_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
  }
}

AnswerInput::AnswerInput() : file_(File::standard_input()), console_(isatty(0) == 1) {}

std::ptrdiff_t AnswerInput::read(char& byte) {
  const std::ptrdiff_t count = file_.read(&byte, 1);
  error_ = file_.error();
  return count;
}

std::string AnswerInput::name_of(std::string answer) const {
  return answer;
}

std::vector<std::string> command_line_arguments(int argc, char* argv[]) {
  return {argv + std::min(argc, 1), argv + argc};
}

// A broken standard error loses the line, never the run: SIGPIPE is held
// back for the write, and one that the write raised is taken and dropped.
void write_error_line(std::string_view line) {
  sigset_t pipe_signal, held, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &held);
  sigpending(&pending);
  const bool sent_before = sigismember(&pending, SIGPIPE) == 1;
  File error = File::standard_error();
  if (!error.write(line) && error.error() == EPIPE && !sent_before) {
    const timespec no_wait{};
    sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
}

int error_opening_for_reading(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  return faccessat(AT_FDCWD, name.c_str(), R_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool console_window_is_own() {
  return false;  // a terminal's window belongs to the terminal
}

std::size_t usable_processors() {
  cpu_set_t processors;
  if (sched_getaffinity(0, sizeof processors, &processors) == 0) {
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&processors)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string full_path(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string folder(4096, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr) return name;
  folder.resize(std::char_traits<char>::length(folder.c_str()));
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

std::string folder_of(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);
}

// The shell has expanded every wildcard.
std::vector<std::string> files_named_by(const std::string& name) {
  return {name};
}

bool is_disk_file(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<FileIdentity> identity_of(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  return identity_in(status);
}

void prepare_standard_files() {
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one; standard input
    // write-only and the others read-only, so that each refuses its use.
    const int null_device = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (null_device >= 0 && null_device != descriptor) ::close(null_device);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

bool standard_error_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}
