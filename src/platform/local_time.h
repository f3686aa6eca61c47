// The local time, of a file or of now, to the minute: what the records'
// times and a listing's dates without a year are told in.
#ifndef CDLISTPAGE_PLATFORM_LOCAL_TIME_H_
#define CDLISTPAGE_PLATFORM_LOCAL_TIME_H_

#include <ctime>
#include <optional>

/// A local date and time, to the minute.
struct LocalTime {
  int year;
  int month;  // 1 to 12
  int day;
  int hour;
  int minute;
};

/// The local time now.
std::optional<LocalTime> local_time_now();

#ifndef _WIN32
/// A time of the system's clock in local time.
std::optional<LocalTime> local_time(std::time_t time);
#endif

#endif  // CDLISTPAGE_PLATFORM_LOCAL_TIME_H_
