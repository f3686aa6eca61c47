// What the tests that make files share: setting a file's time of last change.
#ifndef CDLISTPAGE_TESTS_FILE_TIMES_H_
#define CDLISTPAGE_TESTS_FILE_TIMES_H_

#include <filesystem>

/// A local date and time, to the minute.
struct LocalMinute {
  int year;
  int month;
  int day;
  int hour;
  int minute;
};

/// Gives the file, folder or link `path` (not what a link leads to) `time` as
/// its time of last change; false when the system refused.
bool set_modified(const std::filesystem::path& path, const LocalMinute& time);

#endif  // CDLISTPAGE_TESTS_FILE_TIMES_H_
