// A shim that a test preloads into cdlistpage (LD_PRELOAD): the reads of the
// file that CDLISTPAGE_FAILING_FILE names (its full path), from the byte that
// CDLISTPAGE_FAILING_FROM tells on, fail with EIO, as a disk's unreadable
// sector does; with CDLISTPAGE_FAILING_POSITIONED_ONLY set, only its
// positioned reads (pread) fail. Every other read goes to the system as it is.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/// True where a read of `size` bytes at `at` of the file open as `descriptor`
/// is to fail.
bool fails(int descriptor, off_t at, size_t size) {
  const char* const name = std::getenv("CDLISTPAGE_FAILING_FILE");
  const char* const from = std::getenv("CDLISTPAGE_FAILING_FROM");
  if (name == nullptr || from == nullptr || at < 0) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return false;
  path[length] = '\0';
  return std::strcmp(path, name) == 0 &&
         static_cast<long long>(at) + static_cast<long long>(size) > std::atoll(from);
}

template <typename Call>
Call next_call(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
  static const auto system_read = next_call<ssize_t (*)(int, void*, size_t)>("read");
  if (std::getenv("CDLISTPAGE_FAILING_POSITIONED_ONLY") == nullptr &&
      fails(descriptor, lseek(descriptor, 0, SEEK_CUR), size)) {
    errno = EIO;
    return -1;
  }
  return system_read(descriptor, buffer, size);
}

extern "C" ssize_t pread(int descriptor, void* buffer, size_t size, off_t at) {
  static const auto system_pread = next_call<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (fails(descriptor, at, size)) {
    errno = EIO;
    return -1;
  }
  return system_pread(descriptor, buffer, size, at);
}

extern "C" ssize_t pread64(int descriptor, void* buffer, size_t size, off_t at) {
  return pread(descriptor, buffer, size, at);
}
