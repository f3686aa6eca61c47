// The file and console layer on Windows: the system's own UTF-16 calls, with
// the C runtime's descriptors in binary mode for reading and writing.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/windows_system.h"

// What the Windows files of this layer share (windows_system.h).

std::wstring to_utf16(const char* text, std::size_t size, UINT code_page, DWORD flags) {
  const int length = static_cast<int>(size);
  const int wide_size = MultiByteToWideChar(code_page, flags, text, length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(code_page, flags, text, length, wide.data(), wide_size);
  return wide;
}

std::optional<LocalTime> local_time(const LARGE_INTEGER& time) {
  FILETIME utc{time.LowPart, static_cast<DWORD>(time.HighPart)};
  FILETIME local;
  SYSTEMTIME parts;
  // As dir shows it: turned into local time by the bias in force now.
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) {
    return std::nullopt;
  }
  return LocalTime{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute};
}

std::optional<LocalTime> local_time_now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER time;
  time.LowPart = now.dwLowDateTime;
  time.HighPart = static_cast<LONG>(now.dwHighDateTime);
  return local_time(time);
}

std::wstring to_utf16(const std::string& utf8) {
  return to_utf16(utf8.data(), utf8.size(), CP_UTF8);
}

std::string to_utf8(const wchar_t* wide, std::size_t size) {
  const int length = static_cast<int>(size);
  const int utf8_size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(utf8_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), utf8_size, nullptr, nullptr);
  return utf8;
}

std::string to_utf8(const std::wstring& wide) {
  return to_utf8(wide.data(), wide.size());
}

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

namespace {

/// The most that one read or write call is asked to move.
constexpr unsigned MAX_TRANSFER = 1u << 30;

/// Tries at making a temporary page under a new random name.
constexpr int TEMPORARY_NAME_TRIES = 100;

/// The characters read from the console in one call.
constexpr DWORD CONSOLE_READ_SIZE = 4096;

/// The console's end-of-input character.
constexpr char CTRL_Z = '\x1a';

/// How long the end of a pipe or a console waits for a console event that
/// may be on its way (wait_for_console_event).
constexpr DWORD CONSOLE_EVENT_WAIT_MS = 50;

std::optional<FileIdentity> identity_by_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

/// The temporary page that an interrupt removes: its name, or null; the
/// handle last opened on it (its own, or the one its copy into the page in
/// place reads), and the file's identity, which that handle shows for as
/// long as it is open. Read and changed only under `lock`. This is the
/// program's one static: the console's control handler runs on a thread of
/// its own and can reach nothing else. The lock is held while the page is
/// made, put in the page's place, opened for its copy or removed, and by the
/// handler from its start to the end of the program: an interrupt finds the
/// page not yet begun, aside and known, or whole in its place, never between.
struct {
  SRWLOCK lock = SRWLOCK_INIT;
  const char* name = nullptr;
  HANDLE handle = nullptr;
  std::optional<FileIdentity> identity;
} temporary_page;

/// Holds the lock of `temporary_page` for its lifetime.
class TemporaryPageHeld {
 public:
  TemporaryPageHeld() { AcquireSRWLockExclusive(&temporary_page.lock); }
  ~TemporaryPageHeld() { ReleaseSRWLockExclusive(&temporary_page.lock); }
  TemporaryPageHeld(const TemporaryPageHeld&) = delete;
  TemporaryPageHeld& operator=(const TemporaryPageHeld&) = delete;
};

/// Removes the temporary page and ends the program with the status of an
/// interrupted one, whatever console event came (Ctrl-C, Ctrl-Break, the
/// window closed): the system's own handler, left to itself, may end it with
/// 0, as Wine's does, and the run was not complete. The lock is never let go:
/// the run's own thread, at its next step with the page, waits for the end.
BOOL WINAPI end_on_console_event(DWORD) {
  AcquireSRWLockExclusive(&temporary_page.lock);
  if (temporary_page.name) {
    // Closed first, the file goes at once: a file still open when the
    // program ends goes only once the system has closed it, which Wine does
    // after the program has been seen to end, and one open for reading
    // without FILE_SHARE_DELETE, as the copy's is, does not go at all. Once
    // the run's thread has closed the handle (on its way to the commit, or at
    // the copy's end), its value may be another file's, which is left open.
    const std::optional<FileIdentity> open_on = identity_by_handle(temporary_page.handle);
    if (open_on && open_on == temporary_page.identity) CloseHandle(temporary_page.handle);
    DeleteFileW(to_utf16(temporary_page.name).c_str());
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

/// Where the console's control handler has begun, waits for it to end the
/// program: a read or write that failed because it closed the page is no
/// failure of the run's.
void end_with_console_event() {
  AcquireSRWLockShared(&temporary_page.lock);
  ReleaseSRWLockShared(&temporary_page.lock);
}

/// At the end of a pipe or a console, or a failed read, gives a console
/// event on its way the time to end the program: that end may be the
/// interrupt's own doing (the program that wrote into the pipe ended by the
/// same Ctrl-C, the read of the console broken off), and the system starts
/// the handler's thread a little later.
void wait_for_console_event() {
  Sleep(CONSOLE_EVENT_WAIT_MS);
  end_with_console_event();
}

bool is_folder(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(to_utf16(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// A handle to `name` with no access rights and full sharing: its open never
/// waits, never changes the file and never keeps anyone else from opening it.
HANDLE look_at(const std::string& name) {
  return CreateFileW(to_utf16(name).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

/// True when `name` is a file on a disk, or does not exist yet: a page that
/// is written aside and then put in its place.
bool is_disk_file_or_missing(const std::string& name) {
  const HANDLE handle = look_at(name);
  if (handle == INVALID_HANDLE_VALUE) return true;
  const bool disk_file = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return disk_file;
}

/// Six characters of a new temporary name.
std::string random_suffix(unsigned seed) {
  constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'a');
  for (char& c : suffix) {
    seed = seed * 1103515245u + 12345u;
    c = LETTERS[(seed >> 16) % (sizeof LETTERS - 1)];
  }
  return suffix;
}

/// Makes a new file named `name` and six random characters, which it adds to
/// `name`, with the system's `access` rights (and DELETE) and `attributes`;
/// yields its descriptor in binary mode, or -1 with `error` set.
int create_new_file(std::string& name, DWORD access, DWORD attributes, int& error) {
  for (int tries = 0; tries < TEMPORARY_NAME_TRIES; ++tries) {
    const std::string named =
        name + random_suffix(GetTickCount() ^ (GetCurrentProcessId() << 8) ^ tries);
    const std::wstring wide_name = to_utf16(named);
    const HANDLE handle = CreateFileW(wide_name.c_str(), access | DELETE, FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      error = errno_of(GetLastError());
      return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
      CloseHandle(handle);
      DeleteFileW(wide_name.c_str());
      error = EMFILE;
      return -1;
    }
    name = named;
    return descriptor;
  }
  error = EEXIST;
  return -1;
}

/// Opens the existing file `name` with the system's `access` rights, shared
/// for reading and writing as the C runtime's opens are, and cut to length 0
/// when `truncate` is set and it is a file on a disk; yields a descriptor
/// with `flags`, or -1 with `error` set.
int open_existing(const std::string& name, DWORD access, int flags, int& error,
                  bool truncate = false) {
  const HANDLE handle =
      CreateFileW(to_utf16(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = errno_of(GetLastError());
    return -1;
  }
  if (truncate && GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) {
    error = errno_of(GetLastError());
    CloseHandle(handle);
    return -1;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (descriptor < 0) {
    CloseHandle(handle);
    error = EMFILE;
  }
  return descriptor;
}

/// The file that the existing file `name` is, through any symbolic links,
/// as the system spells it; `name` itself when there is no such file. (Wine
/// shows a Linux link as a plain file, whose final name is its target's.)
std::string final_name(const std::string& name) {
  const HANDLE handle = look_at(name);
  if (handle == INVALID_HANDLE_VALUE) return name;
  std::wstring final(MAX_PATH, L'\0');
  DWORD size = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size >= final.size()) {
    final.resize(size);
    size = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(handle);
  if (size == 0 || size >= final.size()) return name;
  return to_utf8(final.data(), size);
}

/// The attributes that a new page takes from the old one.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

/// The handle behind a descriptor when it is a console, or null.
HANDLE console_of(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  DWORD mode;
  return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

File::~File() {
  if (owned_ && descriptor_ >= 0) _close(descriptor_);
}

bool File::open_for_reading(const std::string& name) {
  if (is_folder(name)) return fail(EISDIR);
  descriptor_ = open_existing(name, GENERIC_READ, _O_RDONLY | _O_BINARY, error_);
  return descriptor_ >= 0;
}

bool File::open_in_place(const std::string& name) {
  descriptor_ = open_existing(name, GENERIC_WRITE, _O_BINARY, error_, true);
  return descriptor_ >= 0;
}

std::optional<LocalTime> File::modified() const {
  FILETIME written;
  if (!GetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)), nullptr, nullptr,
                   &written)) {
    return std::nullopt;
  }
  LARGE_INTEGER time;
  time.LowPart = written.dwLowDateTime;
  time.HighPart = static_cast<LONG>(written.dwHighDateTime);
  return local_time(time);
}

// A handle whose rights the system does not tell is taken to allow it.
bool File::allows(Access access) const {
  PUBLIC_OBJECT_BASIC_INFORMATION info;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  if (NtQueryObject(handle, ObjectBasicInformation, &info, sizeof info, nullptr) != 0) return true;
  const ACCESS_MASK rights = access == Access::read
                                 ? FILE_READ_DATA | GENERIC_READ | GENERIC_ALL
                                 : FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL;
  return (info.GrantedAccess & rights) != 0;
}

std::ptrdiff_t File::read(char* buffer, std::size_t size) {
  _doserrno = 0;
  const int count =
      _read(descriptor_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, MAX_TRANSFER)));
  if (count > 0 || size == 0 || (count == 0 && is_disk_file())) return count;
  wait_for_console_event();  // an interrupt's end is never the listing's
  if (count == 0) return 0;
  // The C runtime's errno for most failures of the system's read is EINVAL;
  // the system's own error tells what failed, as read_at's does.
  const auto system_error = static_cast<DWORD>(_doserrno);
  fail(system_error != 0 ? errno_of(system_error) : errno);
  return -1;
}

bool File::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const int count =
        _write(descriptor_, bytes.data(),
               static_cast<unsigned>(std::min<std::size_t>(bytes.size(), MAX_TRANSFER)));
    if (count <= 0) end_with_console_event();
    if (count < 0) return fail(errno);
    if (count == 0) return fail(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

bool File::write(const std::string_view* blocks, std::size_t count) {
  // Runs of short blocks go in one write, gathered where there is the memory.
  constexpr std::size_t GATHERED_MOST = 256 * 1024;
  std::string gathered;
  try {
    gathered.reserve(GATHERED_MOST);
  } catch (const std::bad_alloc&) {
  }
  const auto write_gathered = [&] {
    const bool written = gathered.empty() || write(gathered);
    gathered.clear();
    return written;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view block = blocks[i];
    if (block.size() > gathered.capacity() - gathered.size() && !write_gathered()) return false;
    if (block.size() <= gathered.capacity() - gathered.size()) {
      gathered.append(block);
    } else if (!write(block)) {
      return false;
    }
  }
  return write_gathered();
}

bool File::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (!owned_ || descriptor < 0) return true;
  return _close(descriptor) == 0 || fail(errno);
}

std::optional<FileIdentity> File::identity() const {
  return identity_by_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)));
}

bool File::is_disk_file() const {
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_))) == FILE_TYPE_DISK;
}

std::uint64_t File::disk_size() const {
  LARGE_INTEGER size;
  if (!is_disk_file() ||
      !GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_)), &size)) {
    return 0;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::ptrdiff_t File::read_at(char* buffer, std::size_t size, std::uint64_t offset,
                             int& error) const {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  if (ReadFile(handle, buffer, static_cast<DWORD>(std::min<std::size_t>(size, MAX_TRANSFER)),
               &count, &at)) {
    return static_cast<std::ptrdiff_t>(count);
  }
  const DWORD failure = GetLastError();
  if (failure == ERROR_HANDLE_EOF) return 0;
  error = errno_of(failure);
  return -1;
}

bool File::seek_to(std::uint64_t offset) {
  return _lseeki64(descriptor_, static_cast<__int64>(offset), SEEK_SET) >= 0 || fail(errno);
}

std::optional<std::uint64_t> File::read_position() const {
  if (!is_disk_file()) return std::nullopt;
  const __int64 at = _telli64(descriptor_);
  if (at < 0) return std::nullopt;
  return static_cast<std::uint64_t>(at);
}

bool PageFile::open(const std::string& name) {
  if (is_standard_output(name) && file_.open_standard_output()) return true;
  if (is_folder(name) || (!name.empty() && (name.back() == '\\' || name.back() == '/'))) {
    return fail(EISDIR);
  }
  if (!is_disk_file_or_missing(name)) return file_.open_in_place(name) || fail(file_.error());
  const std::string page = final_name(name);
  const DWORD attributes = GetFileAttributesW(to_utf16(page).c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return fail(EACCES);
  if (open_temporary(page)) return true;
  // A folder that allows no new file may still allow the page's own.
  return exists && error_ == EACCES && (file_.open_in_place(page) || fail(file_.error()));
}

bool PageFile::create_temporary(std::string name) {
  // An interrupt comes before the file is made or once its name is known.
  TemporaryPageHeld held;
  // Its attributes read, its handle shows its identity to the interrupt.
  const int descriptor =
      create_new_file(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_ATTRIBUTE_NORMAL, error_);
  if (descriptor < 0) return false;
  file_.adopt(descriptor);
  temporary_ = std::move(name);
  temporary_page.name = temporary_.c_str();
  temporary_page.handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  temporary_page.identity = identity_by_handle(temporary_page.handle);
  return true;
}

bool PageFile::open_temporary_to_copy(File& aside) {
  // An interrupt finds the copy's handle known, and closes it before it
  // removes the file.
  TemporaryPageHeld held;
  if (!aside.open_for_reading(temporary_)) return false;
  temporary_page.handle = reinterpret_cast<HANDLE>(_get_osfhandle(aside.descriptor_));
  return true;
}

bool TemporaryFile::open() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  const DWORD size = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (size == 0 || size > folder.size()) return file_.fail(errno_of(GetLastError()));
  folder.resize(size);
  name_ = to_utf8(folder) + "cdlistpage-";
  int error = 0;
  const int descriptor =
      create_new_file(name_, GENERIC_READ | GENERIC_WRITE,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, error);
  if (descriptor < 0) {
    name_ += "XXXXXX";
    return file_.fail(error);
  }
  file_.adopt(descriptor);
  return true;
}

bool PageFile::rename_temporary() {
  TemporaryPageHeld held;  // an interrupt finds the page aside or in its place
  const std::wstring temporary = to_utf16(temporary_), page = to_utf16(page_);
  const DWORD attributes = GetFileAttributesW(page.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & KEPT_ATTRIBUTES)) {
    SetFileAttributesW(temporary.c_str(), attributes & KEPT_ATTRIBUTES);
  }
  if (!MoveFileExW(temporary.c_str(), page.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(errno_of(GetLastError()));
  }
  temporary_page.name = nullptr;  // the page is in its place: an interrupt leaves it
  return true;
}

bool PageFile::set_aside(std::uint64_t, std::uint64_t) {
  return false;  // NTFS finds a file's clusters as it grows
}

void PageFile::give_back_room() {}

void PageFile::remove_temporary() {
  TemporaryPageHeld held;
  DeleteFileW(to_utf16(temporary_).c_str());
  temporary_page.name = nullptr;
}

// The console's events are taken from the start (prepare_standard_files).
void PageFile::remove_on_interrupt(const char* name) {
  TemporaryPageHeld held;
  temporary_page.name = name;
}

AnswerInput::AnswerInput() : file_(File::standard_input()), console_(console_of(0) != nullptr) {}

std::ptrdiff_t AnswerInput::read(char& byte) {
  if (!console_) {
    const std::ptrdiff_t count = file_.read(&byte, 1);
    error_ = file_.error();
    return count;
  }
  if (ended_) return 0;
  while (next_ == typed_.size()) {
    // A character beyond U+FFFF whose two halves come in two reads is kept
    // whole: the first half waits for the next read.
    wchar_t typed[CONSOLE_READ_SIZE + 1];
    DWORD held = 0, count = 0;
    if (high_surrogate_) typed[held++] = high_surrogate_;
    high_surrogate_ = 0;
    if (!ReadConsoleW(console_of(0), typed + held, CONSOLE_READ_SIZE, &count, nullptr)) {
      error_ = errno_of(GetLastError());
      wait_for_console_event();
      return -1;
    }
    if (count == 0) {
      wait_for_console_event();
      typed_ = to_utf8(typed, held);
      next_ = 0;
      break;
    }
    count += held;
    if (is_high_surrogate(typed[count - 1])) high_surrogate_ = typed[--count];
    typed_ = to_utf8(typed, count);
    next_ = 0;
  }
  if (next_ == typed_.size() || typed_[next_] == CTRL_Z) {
    ended_ = true;  // every later read meets the end too
    return 0;
  }
  byte = typed_[next_++];
  return 1;
}

std::string AnswerInput::name_of(std::string answer) const {
  if (console_ || answer.empty() ||
      !to_utf16(answer.data(), answer.size(), CP_UTF8, MB_ERR_INVALID_CHARS).empty()) {
    return answer;
  }
  const UINT code_page = GetConsoleCP() ? GetConsoleCP() : GetOEMCP();
  return to_utf8(to_utf16(answer.data(), answer.size(), code_page));
}

std::vector<std::string> command_line_arguments(int, char*[]) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(to_utf8(arguments[i], wcslen(arguments[i])));
  LocalFree(arguments);
  return utf8;
}

void write_error_line(std::string_view line) {
  if (const HANDLE console = console_of(2)) {
    const std::wstring wide = to_utf16(line.data(), line.size(), CP_UTF8);
    DWORD written;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    File::standard_error().write(line);
  }
}

bool console_window_is_own() {
  // The tests, whose program never has a console of its own, ask for one so.
  if (GetEnvironmentVariableW(L"CDLISTPAGE_TEST_OWN_CONSOLE", nullptr, 0) > 0) return true;
  if (!console_of(0) || !console_of(1)) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

std::size_t usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    std::size_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::wstring> full_wide_path(const std::string& name) {
  const std::wstring wide = to_utf16(name);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  return full;
}

std::string full_path(const std::string& name) {
  const std::optional<std::wstring> full = full_wide_path(name);
  return full ? to_utf8(*full) : name;
}

std::string folder_of(const std::string& path) {
  return path.substr(0, path.find_last_of("\\/:") + 1);
}

std::vector<std::string> files_named_by(const std::string& name) {
  const std::size_t folder_end = folder_of(name).size();  // 0 for none
  const std::wstring wide = to_utf16(name);
  if (name.find_first_of("*?", folder_end) == std::string::npos ||
      GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return {name};
  }
  std::vector<std::wstring> matches;
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    constexpr DWORD LEFT_OUT =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
      if (!(found.dwFileAttributes & LEFT_OUT)) matches.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  std::sort(matches.begin(), matches.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  std::vector<std::string> files;
  for (const std::wstring& match : matches)
    files.push_back(name.substr(0, folder_end) + to_utf8(match));
  return files;
}

bool is_disk_file(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(to_utf16(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         is_disk_file_or_missing(name);
}

std::optional<FileIdentity> identity_of(const std::string& name) {
  const HANDLE handle = look_at(name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identity_by_handle(handle);
  CloseHandle(handle);
  return identity;
}

int error_opening_for_reading(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(to_utf16(name).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? EISDIR : 0;
  }
  // Devices and pipes may have no attributes; only a name that surely leads
  // nowhere is refused here, and the open tells the rest.
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return errno_of(error);
    default:
      return 0;
  }
}

void prepare_standard_files() {
  for (int descriptor : {0, 1, 2}) {
    const intptr_t handle = _get_osfhandle(descriptor);
    if (handle == -1 || handle == -2) {
      const int null_device = _open("NUL", (descriptor == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
      if (null_device >= 0 && null_device != descriptor) {
        _dup2(null_device, descriptor);
        _close(null_device);
      }
    }
    _setmode(descriptor, _O_BINARY);
  }
  SetConsoleCtrlHandler(end_on_console_event, TRUE);
}

bool standard_error_is_terminal() {
  return console_of(2) != nullptr;
}
