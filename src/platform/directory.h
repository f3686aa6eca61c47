// Folders read entry by entry: the system's calls that list a folder (opendir,
// readdir and fstatat on POSIX, GetFileInformationByHandleEx on Windows), and
// what the folder walk asks of the volume a folder is on. What differs is in
// directory_posix.cc and directory_windows.cc.
//
// Paths and names are byte strings as in platform.h: on POSIX the bytes the
// system gives, on Windows UTF-8.
#ifndef CDLISTPAGE_DIRECTORY_H_
#define CDLISTPAGE_DIRECTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

/// The separator between the names of a path, as the system's listings write it.
#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

/// True for a separator between the names of a path: the system's, or `/`.
inline bool is_path_separator(char c) {
  return c == PATH_SEPARATOR || c == '/';
}

/// What a folder entry is. A link is a symbolic link, or on Windows a
/// symbolic link or a junction; whatever else is no folder counts as a file.
enum class DirectoryEntryKind { file, folder, link };

/// One entry of a folder, as the system tells it.
struct DirectoryEntry {
  std::string name;
  DirectoryEntryKind kind = DirectoryEntryKind::file;
  std::uint64_t size = 0;             // a file's size in bytes
  std::optional<LocalTime> modified;  // the time of its last change, in local time
  std::string target;                 // a link's target; empty where the system tells none
  FileIdentity identity{};
};

/// One folder, open for reading its entries in the system's order. The
/// entries that the system's own listing leaves out are never read: `.` and
/// `..`, and names that begin with `.` on POSIX, entries with the hidden or the
/// system attribute on Windows. Links are told as links, never followed.
class Directory {
 public:
  Directory() = default;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  /// Opens the folder `path`, following it where it is a link; false, with the
  /// errno value kept, when it cannot be read.
  bool open(const std::string& path);

  /// Reads the next entry into `entry`; false at the end of the folder, or
  /// with error() set when reading it failed.
  bool read(DirectoryEntry& entry);

  int error() const { return error_; }

  /// The identity of the open folder itself; nullopt when the system tells none.
  std::optional<FileIdentity> identity() const;

 private:
  bool fail(int error);
  void close();

  void* handle_ = nullptr;  // a DIR* on POSIX, a HANDLE on Windows
#ifdef _WIN32
  std::vector<std::uint64_t> buffer_;  // entries read from the system, not yet all taken
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t volume_ = 0;
  FileIdentity identity_{};  // of the folder, told when it is opened
  std::string path_;
#endif
  int error_ = 0;
};

/// The label and serial number of the volume that holds a folder.
struct VolumeInformation {
  std::string label;   // empty where the volume has none
  std::string serial;  // XXXX-XXXX
};

/// The volume of the folder `path` on Windows; nullopt elsewhere, where the
/// system tells no label and serial, or where it cannot be asked.
std::optional<VolumeInformation> volume_of(const std::string& path);

/// The full path of the folder `path` as the system's listings head it: from
/// the root (a drive's, on Windows), with the system's separators, no `.` or
/// `..`, and no separator at the end but the root's own.
std::string full_folder_path(const std::string& path);

#endif  // CDLISTPAGE_DIRECTORY_H_
