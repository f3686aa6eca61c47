#include "listing/listing_dates.h"

#include "listing/listing_languages.h"
#include "listing/listing_tokens.h"

namespace {

/// True for a byte that joins the groups of a date.
bool is_date_separator(char c) {
  return c == '-' || c == '.' || c == '/';
}

/// The value of two digits.
int two_digit_value(std::string_view digits) {
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

/// True where the groups of a date, each a count of digits, are those of a
/// date: 1-2, 1-2 and 2 or 4, or 4, 1-2 and 1-2.
bool are_date_groups(std::size_t first, std::size_t second, std::size_t third) {
  const auto one_or_two = [](std::size_t digits) { return digits == 1 || digits == 2; };
  return one_or_two(second) &&
         ((one_or_two(first) && (third == 2 || third == 4)) || (first == 4 && one_or_two(third)));
}

/// Where each group of digits of a date ends in `token`, each of the two
/// separators right after its group; false where it is no date. Inline, so
/// that the test of a date and the reading of one each have it in place.
inline bool find_date_groups(std::string_view token, std::size_t (&group_end)[3]) {
  const std::size_t size = token.size();
  if (size < 6 || size > 10 || !is_digit(token[0])) return false;
  // Ten bytes can only be groups of 2, 2 and 4 digits (03/14/2004) or of 4,
  // 2 and 2 (2004-03-14): their bytes are tested in place.
  if (size == 10) {
    const std::size_t first_end = is_digit(token[2]) ? 4 : 2;
    const std::size_t second_end = first_end + 3;
    const char separator = token[first_end];
    if (!is_date_separator(separator) || token[second_end] != separator) return false;
    for (std::size_t at = 1; at != size; ++at) {
      if (at != first_end && at != second_end && !is_digit(token[at])) return false;
    }
    group_end[0] = first_end;
    group_end[1] = second_end;
    group_end[2] = size;
    return true;
  }
  std::size_t at = 1;
  for (std::size_t group = 0;; ++group) {
    while (at != size && is_digit(token[at])) ++at;
    group_end[group] = at;
    if (group == 2) break;
    const char separator = at == size ? '\0' : token[at];
    if (!is_date_separator(separator) || (group == 1 && separator != token[group_end[0]])) {
      return false;
    }
    ++at;
  }
  return at == size && are_date_groups(group_end[0], group_end[1] - group_end[0] - 1,
                                       group_end[2] - group_end[1] - 1);
}

/// A year of two digits as Windows reads it: 1930 to 2029.
int full_year(int year, int digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

/// The AM or PM that the markers after a time (PM, a.m.) or the one ahead of
/// it (오후 10:30) give: 'a', 'p', or 0 for a 24-hour time.
char half_of_day(std::string_view markers) {
  if (markers.empty()) return 0;
  if (const char half = marker_ahead_of_time(markers)) return half;
  const char first = static_cast<char>(markers[0] | 0x20);
  const bool meridiem = markers.size() >= 2 && ((markers[1] | 0x20) == 'm' || markers[1] == '.');
  return (first == 'a' || first == 'p') && meridiem ? first : 0;
}

/// The clock of a token, as read_clock_token reads it; inline, so that the
/// test of a clock and the reading of a time of day each have it in place.
inline std::optional<ClockTime> clock_of_token(std::string_view token) {
  char half = 0;
  if (!token.empty() && (token.back() == 'a' || token.back() == 'p')) {
    half = token.back();
    token.remove_suffix(1);
  }
  // H:MM or HH:MM: the hour's digits are all that stands ahead of the ':'.
  const std::size_t size = token.size();
  if (size != 4 && size != 5) return std::nullopt;
  const std::size_t hour_digits = size - 3;
  if (token[hour_digits] != ':' || !is_digit(token[0]) || !is_digit(token[hour_digits - 1]) ||
      !is_digit(token[size - 2]) || !is_digit(token[size - 1])) {
    return std::nullopt;
  }
  const int hour = hour_digits == 1 ? token[0] - '0' : two_digit_value(token);
  const int minute = two_digit_value(token.substr(hour_digits + 1));
  if (hour > 23 || minute > 59) return std::nullopt;
  return ClockTime{hour, minute, half};
}

}  // namespace

std::optional<DateFields> read_date_token(std::string_view token) {
  std::size_t group_end[3];
  if (!find_date_groups(token, group_end)) return std::nullopt;
  const auto group_value = [token](std::size_t begin, std::size_t end) {
    return digits_value(token.substr(begin, end - begin));
  };
  return DateFields{group_value(0, group_end[0]),
                    group_value(group_end[0] + 1, group_end[1]),
                    group_value(group_end[1] + 1, token.size()),
                    static_cast<std::uint8_t>(group_end[0]),
                    static_cast<std::uint8_t>(token.size() - group_end[1] - 1),
                    token[group_end[0]]};
}

bool is_date_token(std::string_view token) {
  std::size_t group_end[3];
  return find_date_groups(token, group_end);
}

bool date_in_order(const DateFields& fields, DateOrder order, Timestamp& date) {
  if (fields.first_digits == 4) {
    date.year = fields.first;
    date.month = fields.second;
    date.day = fields.third;
  } else {
    const bool day_first = order == DateOrder::day_first;
    date.year = full_year(fields.third, fields.third_digits);
    date.month = day_first ? fields.second : fields.first;
    date.day = day_first ? fields.first : fields.second;
  }
  date.hour = date.minute = 0;
  return is_valid_day(date.year, date.month, date.day);
}

bool fits_order(const DateFields& fields, DateOrder order) {
  Timestamp date;
  return date_in_order(fields, order, date);
}

int digits_value(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool is_valid_day(int year, int month, int day) {
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > DAYS[month - 1]) return false;
  // The year tells only of the 29th of February.
  if (month != 2 || day != 29) return true;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<ClockTime> read_clock_token(std::string_view token) {
  return clock_of_token(token);
}

bool is_clock_token(std::string_view token) {
  return clock_of_token(token).has_value();
}

bool read_time_of_day(std::string_view time, std::string_view markers, Timestamp& stamp) {
  const std::optional<ClockTime> clock = clock_of_token(time);
  if (!clock) return false;
  const char half = clock->half ? clock->half : half_of_day(markers);
  if (half && clock->hour > 12) return false;
  stamp.hour = half ? clock->hour % 12 + (half == 'p' ? 12 : 0) : clock->hour;
  stamp.minute = clock->minute;
  return true;
}
