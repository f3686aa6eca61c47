// Folders read on Windows: a folder's entries come from
// GetFileInformationByHandleEx in large batches, each with its attributes,
// size, time of last change and file index, so that no entry is opened but a
// link, whose target is read from its reparse point.
#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/directory.h"
#include "platform/windows_system.h"

namespace {

/// The bytes of entries asked for in one call.
constexpr std::size_t BATCH_BYTES = 64 * 1024;

/// The reparse data of a symbolic link or a junction, as the system's driver
/// kit declares it; the names are in the path buffer that follows.
struct LinkReparseData {
  ULONG tag;
  USHORT data_size;
  USHORT reserved;
  USHORT substitute_name_offset;
  USHORT substitute_name_size;
  USHORT print_name_offset;
  USHORT print_name_size;
  // A symbolic link has a ULONG of flags here; a junction has none.
};

HANDLE folder_handle(void* handle) {
  return static_cast<HANDLE>(handle);
}

/// The target of the link at `path`, as its reparse point names it for
/// people; empty where it cannot be read.
std::string link_target(const std::string& path) {
  const HANDLE link = CreateFileW(
      to_utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (link == INVALID_HANDLE_VALUE) return {};
  std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  const bool read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                    static_cast<DWORD>(data.size()), &size, nullptr);
  CloseHandle(link);
  if (!read || size < sizeof(LinkReparseData)) return {};
  LinkReparseData header;
  std::memcpy(&header, data.data(), sizeof header);
  std::size_t names = sizeof header;
  if (header.tag == IO_REPARSE_TAG_SYMLINK)
    names += sizeof(ULONG);
  else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT)
    return {};
  const bool printed = header.print_name_size > 0;
  const std::size_t offset =
      names + (printed ? header.print_name_offset : header.substitute_name_offset);
  std::size_t bytes = printed ? header.print_name_size : header.substitute_name_size;
  if (offset + bytes > size) return {};
  std::wstring target(bytes / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), data.data() + offset, target.size() * sizeof(wchar_t));
  if (!printed && target.rfind(L"\\??\\", 0) == 0) target.erase(0, 4);
  return to_utf8(target);
}

bool is_link_tag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

}  // namespace

Directory::~Directory() {
  close();
}

bool Directory::open(const std::string& path) {
  close();
  error_ = 0;
  const HANDLE folder = CreateFileW(to_utf16(path).c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return fail(errno_of(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info)) {
    const DWORD error = GetLastError();
    CloseHandle(folder);
    return fail(errno_of(error));
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(folder);
    return fail(ENOTDIR);
  }
  handle_ = folder;
  volume_ = info.dwVolumeSerialNumber;
  identity_ = {volume_, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  path_ = path;
  buffer_.resize(BATCH_BYTES / sizeof(std::uint64_t));
  next_ = filled_ = 0;
  return true;
}

bool Directory::read(DirectoryEntry& entry) {
  for (;;) {
    if (next_ >= filled_) {
      if (!GetFileInformationByHandleEx(folder_handle(handle_), FileIdBothDirectoryInfo,
                                        buffer_.data(),
                                        static_cast<DWORD>(buffer_.size() * sizeof buffer_[0]))) {
        const DWORD error = GetLastError();
        return error != ERROR_NO_MORE_FILES && fail(errno_of(error));
      }
      next_ = 0;
      filled_ = buffer_.size() * sizeof buffer_[0];
    }
    const auto* const bytes = reinterpret_cast<const char*>(buffer_.data());
    const auto* const info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + next_);
    next_ = info->NextEntryOffset != 0 ? next_ + info->NextEntryOffset : filled_;
    const std::size_t name_size = info->FileNameLength / sizeof(wchar_t);
    const wchar_t* const name = info->FileName;
    if ((name_size == 1 && name[0] == L'.') ||
        (name_size == 2 && name[0] == L'.' && name[1] == L'.') ||
        (info->FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
      continue;
    }
    entry.name = to_utf8(name, name_size);
    // For a reparse point, the extended attributes' field holds its tag.
    const bool link =
        (info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_tag(info->EaSize);
    entry.kind = link                                                ? DirectoryEntryKind::link
                 : (info->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? DirectoryEntryKind::folder
                                                                     : DirectoryEntryKind::file;
    entry.size = static_cast<std::uint64_t>(info->EndOfFile.QuadPart);
    entry.modified = local_time(info->LastWriteTime);
    entry.target =
        link ? link_target(path_ + (path_.back() == '\\' ? "" : "\\") + entry.name) : std::string();
    entry.identity = {volume_, static_cast<std::uint64_t>(info->FileId.QuadPart)};
    return true;
  }
}

std::optional<FileIdentity> Directory::identity() const {
  return identity_;
}

bool Directory::fail(int error) {
  error_ = error;
  return false;
}

void Directory::close() {
  if (handle_) CloseHandle(folder_handle(handle_));
  handle_ = nullptr;
}

std::optional<VolumeInformation> volume_of(const std::string& path) {
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(to_utf16(path).c_str(), root, MAX_PATH + 1)) return std::nullopt;
  wchar_t label[MAX_PATH + 1];
  DWORD serial = 0;
  if (!GetVolumeInformationW(root, label, MAX_PATH + 1, &serial, nullptr, nullptr, nullptr, 0)) {
    return std::nullopt;
  }
  char serial_text[16];
  std::snprintf(serial_text, sizeof serial_text, "%04lX-%04lX",
                static_cast<unsigned long>(serial >> 16),
                static_cast<unsigned long>(serial & 0xFFFF));
  return VolumeInformation{to_utf8(label, wcslen(label)), serial_text};
}

std::string full_folder_path(const std::string& path) {
  std::optional<std::wstring> found = full_wide_path(path);
  if (!found) return path;
  std::wstring& full = *found;
  // A drive's root keeps its separator (D:\), as does a share's (\\server\share\).
  const std::size_t root_end =
      full.rfind(L"\\\\", 0) == 0 ? full.find(L'\\', full.find(L'\\', 2) + 1) : full.find(L'\\');
  const std::size_t root_size = root_end == std::wstring::npos ? full.size() : root_end + 1;
  while (full.size() > root_size && full.back() == L'\\') full.pop_back();
  return to_utf8(full);
}
