// Folders read on POSIX systems: opendir and readdir for the names, fstatat
// beside the open folder for each entry's status, readlinkat for a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/directory.h"
#include "platform/posix_system.h"

namespace {

DIR* folder_stream(void* handle) {
  return static_cast<DIR*>(handle);
}

}  // namespace

Directory::~Directory() {
  close();
}

// Closes the folder opened before, if any, so one object can serve several folders in turn.
bool Directory::open(const std::string& path) {
  close();
  error_ = 0;
  handle_ = opendir(path.c_str());
  return handle_ || fail(errno);
}

bool Directory::read(DirectoryEntry& entry) {
  DIR* const stream = folder_stream(handle_);
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // only an errno cleared first tells the two apart.
    errno = 0;
    const dirent* const found = readdir(stream);
    if (!found) return errno != 0 && fail(errno);
    if (found->d_name[0] == '.') continue;  // `.`, `..` and hidden names
    struct stat status;
    // Without the flag a link would give its target's status, and S_ISLNK below would never hold.
    if (fstatat(dirfd(stream), found->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone since readdir
      return fail(errno);
    }
    entry.name = found->d_name;
    entry.kind = S_ISDIR(status.st_mode)   ? DirectoryEntryKind::folder
                 : S_ISLNK(status.st_mode) ? DirectoryEntryKind::link
                                           : DirectoryEntryKind::file;
    entry.size = static_cast<std::uint64_t>(status.st_size);
    entry.modified = local_time(status.st_mtime);
    // The caller may pass the same entry again, and a link's target must not stay on the file read
    // after it.
    entry.target.clear();
    if (entry.kind == DirectoryEntryKind::link) {
      // A target that cannot be read is left empty and does not end the reading.
      entry.target = link_target(dirfd(stream), found->d_name, status).value_or("");
    }
    entry.identity = {static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
    return true;
  }
}

std::optional<FileIdentity> Directory::identity() const {
  struct stat status;
  if (fstat(dirfd(folder_stream(handle_)), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

bool Directory::fail(int error) {
  error_ = error;
  return false;
}

void Directory::close() {
  if (handle_) closedir(folder_stream(handle_));
  // Lets close() run again without closing the stream twice, as when the destructor follows a
  // failed open().
  handle_ = nullptr;
}

std::optional<VolumeInformation> volume_of(const std::string&) {
  return std::nullopt;
}

// Works on the text, so links in the path are not resolved. From /home/a, the path ../b/. becomes
// /home/a/../b/., then /home/b/, and at last /home/b; the root keeps its slash.
std::string full_folder_path(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) return path;
  std::string text = full.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}
