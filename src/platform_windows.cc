// The file and console layer on Windows: the C runtime's descriptors in binary
// mode, and the system's own calls where the runtime has none.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace {

/// The most that one read or write call is asked to move.
constexpr unsigned MAX_TRANSFER = 1u << 30;

// The index comes in two halves of 32 bits: a high half of 1 and a low half of 2 make 0x100000002.
// The high half is widened before the shift, which would otherwise push its bits out.
std::optional<FileIdentity> identity_by_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

File::~File() {
  if (owned_ && descriptor_ >= 0) _close(descriptor_);
}

File File::standard_input() {
  return File(0);
}

File File::standard_output() {
  return File(1);
}

File File::standard_error() {
  return File(2);
}

bool File::open_standard_input() {
  return open_standard(0);
}

bool File::open_standard_output() {
  return open_standard(1);
}

// The runtime's descriptor is only borrowed: owned_ is false, so close() and the destructor leave
// it open.
bool File::open_standard(int descriptor) {
  descriptor_ = descriptor;
  owned_ = false;
  return true;
}

bool File::open_for_reading(const std::string& name) {
  struct _stat64 status;
  // Asked before the open, because _open refuses a folder with EACCES, which would hide the real
  // reason. A name that cannot be looked up goes on to _open, whose errno is then reported.
  if (_stat64(name.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR)) return fail(EISDIR);
  // Binary mode keeps the runtime from turning CR LF into LF and from taking a Ctrl-Z as the end
  // of the file.
  descriptor_ = _open(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  return descriptor_ >= 0 || fail(errno);
}

bool File::open_for_writing(const std::string& name) {
  struct _stat64 status;
  if (_stat64(name.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR)) return fail(EISDIR);
  descriptor_ = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                      _S_IREAD | _S_IWRITE);
  return descriptor_ >= 0 || fail(errno);
}

std::ptrdiff_t File::read(char* buffer, std::size_t size) {
  // _read returns an int, so the cap of 2^30 also keeps every count within its range.
  const int count =
      _read(descriptor_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, MAX_TRANSFER)));
  if (count >= 0) return count;
  fail(errno);
  return -1;
}

bool File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const int count =
        _write(descriptor_, bytes.data(),
               static_cast<unsigned>(std::min<std::size_t>(bytes.size(), MAX_TRANSFER)));
    if (count < 0) return fail(errno);
    // Nothing written and no error would leave `bytes` as it is and the loop without end, so it is
    // reported as a full disk.
    if (count == 0) return fail(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool File::close() {
  const int descriptor = descriptor_;
  // Forgotten first, so that a failed close is not tried again by the destructor.
  descriptor_ = -1;
  if (!owned_ || descriptor < 0) return true;
  return _close(descriptor) == 0 || fail(errno);
}

std::optional<FileIdentity> File::identity() const {
  return identity_by_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)));
}

bool File::fail(int error) {
  error_ = error;
  return false;
}

// Works for folders as well as files: CreateFileA opens a folder only with
// FILE_FLAG_BACKUP_SEMANTICS.
std::optional<FileIdentity> identity_of(const std::string& name) {
  // No access rights and full sharing: this open never waits, never changes
  // the file and never keeps anyone else from opening it.
  const HANDLE handle =
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identity_by_handle(handle);
  CloseHandle(handle);
  return identity;
}

void prepare_standard_files() {
  for (int descriptor : {0, 1, 2}) {
    const intptr_t handle = _get_osfhandle(descriptor);
    // The runtime gives -1 for a descriptor that is not open and -2 for one with no stream behind
    // it, as in a program without a console.
    if (handle == -1 || handle == -2) {
      const int null_device = _open("NUL", _O_RDWR | _O_BINARY);
      if (null_device >= 0 && null_device != descriptor) {
        // _open may have picked another number, so the null device is copied onto the wanted one
        // and the spare closed.
        _dup2(null_device, descriptor);
        _close(null_device);
      }
    }
    _setmode(descriptor, _O_BINARY);
  }
}

std::string error_text(int error) {
  return std::strerror(error);
}
