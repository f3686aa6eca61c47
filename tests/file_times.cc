/*
 * Converts a local minute to UTC and stamps it on a path, through an opened handle on Windows and
 * by path elsewhere.
 */
#include "file_times.h"

#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#ifdef _WIN32
bool set_modified(const std::filesystem::path& path, const LocalMinute& time) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(time.year);
  local.wMonth = static_cast<WORD>(time.month);
  local.wDay = static_cast<WORD>(time.day);
  local.wHour = static_cast<WORD>(time.hour);
  local.wMinute = static_cast<WORD>(time.minute);
  FILETIME local_time;
  FILETIME utc;
  if (!SystemTimeToFileTime(&local, &local_time) || !LocalFileTimeToFileTime(&local_time, &utc)) {
    return false;
  }
  // Backup semantics let a folder be opened too; the reparse point flag opens a link itself, not
  // its target.
  const HANDLE file = CreateFileW(
      path.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(file, nullptr, nullptr, &utc);
  CloseHandle(file);
  return set;
}
#else
bool set_modified(const std::filesystem::path& path, const LocalMinute& time) {
  std::tm local{};
  // Years count from 1900 and months from 0: March 2004 becomes 104 and 2.
  local.tm_year = time.year - 1900;
  local.tm_mon = time.month - 1;
  local.tm_mday = time.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  // Negative, so mktime works out whether summer time applies on that date.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  // Access time comes first, then modification; both get the same value.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
#endif
