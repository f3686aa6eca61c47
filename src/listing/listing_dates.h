// The dates and clock times of a listing's lines, each read by one rule: a
// token is a date or a clock where its reader finds one, and the records'
// modified times are read from the same fields.
#ifndef CDLISTPAGE_LISTING_LISTING_DATES_H_
#define CDLISTPAGE_LISTING_LISTING_DATES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "records/record.h"

/// How the day and month of a date such as 03.04.99 are told apart.
enum class DateOrder { day_first, month_first };

/// The three groups of digits of a date token, as written.
struct DateFields {
  int first, second, third;
  std::uint8_t first_digits, third_digits;
  char separator;  // '-', '.' or '/', the same between each two groups
};

/// The groups of a date: three groups of digits joined by one '-', '.' or
/// '/', of 1-2, 1-2 and 2 or 4 digits (03-14-99, 14.03.2004) or of 4, 1-2 and
/// 1-2 digits (2004/03/14); nullopt for any other token.
std::optional<DateFields> read_date_token(std::string_view token);

/// True for a token that read_date_token reads (without reading its digits).
bool is_date_token(std::string_view token);

/// Sets the year, month and day of `date` from the fields in one order of day
/// and month (a year first is always followed by its month), a year of two
/// digits as Windows reads it (1930 to 2029), its hour and minute to 0; false
/// where that makes no valid day.
bool date_in_order(const DateFields& fields, DateOrder order, Timestamp& date);

/// True where the fields make a valid day in the order of day and month.
bool fits_order(const DateFields& fields, DateOrder order);

/// The value of a run of at most 9 digits.
int digits_value(std::string_view digits);

/// True where `day` is a day of `month` (1 to 12) of `year` in the
/// Gregorian calendar.
bool is_valid_day(int year, int month, int day);

/// A time of day as a `dir` line writes it.
struct ClockTime {
  int hour;    // as written, 0 to 23
  int minute;  // 0 to 59
  char half;   // the 'a' or 'p' that follows it, 0 for none
};

/// The clock of a token: H:MM or HH:MM from 0:00 to 23:59, perhaps followed
/// by a lower-case 'a' or 'p', such as 22:30 or 9:05a; nullopt for any other.
std::optional<ClockTime> read_clock_token(std::string_view token);

/// True for a token that read_clock_token reads.
bool is_clock_token(std::string_view token);

/// Sets the hour (0 to 23) and minute of `stamp` from a line's time token
/// and the AM or PM that its letter, the markers after it (PM, a.m.) or the
/// marker ahead of it (오후 10:30) give; false where it is no clock, or an
/// hour past 12 is given a half of the day.
bool read_time_of_day(std::string_view time, std::string_view markers, Timestamp& stamp);

#endif  // CDLISTPAGE_LISTING_LISTING_DATES_H_
