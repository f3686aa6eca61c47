// The file and console layer on POSIX systems: plain descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace {

/// The most that one read or write call is asked to move.
constexpr std::size_t MAX_TRANSFER = 1 << 30;

// An inode number may repeat on another device, so the two are kept together.
FileIdentity identity_in(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

File::~File() {
  if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

File File::standard_input() {
  return File(STDIN_FILENO);
}

File File::standard_output() {
  return File(STDOUT_FILENO);
}

File File::standard_error() {
  return File(STDERR_FILENO);
}

bool File::open_standard_input() {
  return open_standard(STDIN_FILENO);
}

bool File::open_standard_output() {
  return open_standard(STDOUT_FILENO);
}

// Borrows a descriptor the process already has: with owned_ false, neither close() nor the
// destructor closes it.
bool File::open_standard(int descriptor) {
  descriptor_ = descriptor;
  owned_ = false;
  return true;
}

bool File::open_for_reading(const std::string& name) {
  descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return fail(errno);
  struct stat status;
  // A read-only open of a folder succeeds on POSIX, so a folder is told apart here rather than at
  // the first read.
  if (fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode)) return fail(EISDIR);
  return true;
}

bool File::open_for_writing(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return fail(EISDIR);
  descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return descriptor_ >= 0 || fail(errno);
}

std::ptrdiff_t File::read(char* buffer, std::size_t size) {
  for (;;) {
    // May give fewer bytes than asked for, and 0 at the end of the input; a call that a signal
    // interrupted is made again.
    const ssize_t count = ::read(descriptor_, buffer, std::min(size, MAX_TRANSFER));
    if (count >= 0) return count;
    if (errno != EINTR) {
      fail(errno);
      return -1;
    }
  }
}

bool File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // The system may take only part of the bytes: when 4 of 10 are taken, remove_prefix leaves 6
    // for the next turn.
    const ssize_t count = ::write(descriptor_, bytes.data(), std::min(bytes.size(), MAX_TRANSFER));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return fail(errno);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool File::close() {
  const int descriptor = descriptor_;
  // Cleared before the system call, so that the destructor does not close the same number again,
  // even where this close fails.
  descriptor_ = -1;
  if (!owned_ || descriptor < 0) return true;
  return ::close(descriptor) == 0 || fail(errno);
}

std::optional<FileIdentity> File::identity() const {
  struct stat status;
  if (fstat(descriptor_, &status) != 0) return std::nullopt;
  return identity_in(status);
}

bool File::fail(int error) {
  error_ = error;
  return false;
}

std::optional<FileIdentity> identity_of(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return std::nullopt;
  return identity_in(status);
}

// Puts the null device on each standard descriptor that is closed; otherwise a file opened later
// could get that number and receive what is meant for standard output or error. The upward order
// matters, since open gives the lowest free number.
void prepare_standard_files() {
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one.
    const int null_device = ::open("/dev/null", O_RDWR);
    if (null_device >= 0 && null_device != descriptor) ::close(null_device);
  }
}

std::string error_text(int error) {
  return std::strerror(error);
}
