/*
 * Checks how the date and time tokens of a listing are read, in two stages. A token is first
 * accepted or refused by its shape and split into fields just as written; only then do a date
 * order, or a half-day letter or marker, turn the fields into a calendar day or a 24-hour time.
 * Two helpers run both stages and give the result as text, with "none" for a refusal at either
 * stage, so that each table can hold plain strings. Failures print the token, since many cases
 * share one loop.
 */
#include "listing/listing_dates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

/// A date read as the records read it, 2004-03-14, or "none".
std::string day_in_order(const char* token, DateOrder order) {
  const std::optional<DateFields> fields = read_date_token(token);
  Timestamp day;
  // The fields are tested before they are dereferenced, and a badly shaped token and an impossible
  // day both end as "none".
  if (!fields || !date_in_order(*fields, order, day)) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

/// A time of day read as the records read it, 22:30, or "none".
std::string time_of_day(const char* time, const char* markers) {
  Timestamp stamp;
  if (!read_time_of_day(time, markers, stamp)) return "none";
  // Five characters such as 22:30 and the closing NUL fit in eight bytes.
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", stamp.hour, stamp.minute);
  return text;
}

}  // namespace

// The hour has one or two digits and the minute exactly two, so 7:5 and 12:3 are refused. At most
// one letter may follow, a lower-case a or p.
TEST(ListingDates, ClockToken) {
  const std::pair<const char*, bool> cases[] = {
      {"0:00", true},     {"9:05", true},   {"23:59", true},  {"10:30p", true},  {"9:05a", true},
      {"24:00", false},   {"23:60", false}, {"7:5", false},   {"123:45", false}, {"10:30P", false},
      {"10:30pm", false}, {"1030", false},  {"a:30", false},  {":30", false},    {"", false},
      {"1:234", false},   {"12:3", false},  {"1a:30", false}, {"12:3b", false},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(is_clock_token(token), expected) << token;
}

// Both separators must be the same and the year has two or four digits. That keeps a number
// grouped by thousands, 4.523.008, from passing as a date: its last group has three digits.
TEST(ListingDates, DateToken) {
  const std::pair<const char*, bool> cases[] = {
      {"03-14-99", true},
      {"14.03.2004", true},
      {"2004/03/14", true},
      {"3-4-99", true},
      {"2004-3-4", true},
      {"4.523.008", false},
      {"14-03.2004", false},
      {"14.03.999", false},
      {"123.03.99", false},
      {"2004/03/141", false},
      {"14.03", false},
      {"14.03.99.", false},
      {"03-14-99x", false},
      {"", false},
      // Ten bytes: two digits, two and a year, or a year, two and two.
      {"03/14/2004", true},
      {"2004.03.14", true},
      {"2004-03.14", false},
      {"03/14-2004", false},
      {"03/14/20x4", false},
      {"03/1/42004", false},
      {"1/14/20045", false},
      {"2004/031/4", false},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(is_date_token(token), expected) << token;
}

// The digit counts are kept beside the values because the value alone cannot tell year 29 from
// year 0029. No range is checked at this stage: 00.00.00 is read as three zeros, and a month or
// day of zero is refused only when an order is applied.
TEST(ListingDates, DateFieldsAsWritten) {
  struct Case {
    const char* token;
    DateFields fields;
  };
  const Case cases[] = {
      {"03-14-99", {3, 14, 99, 2, 2, '-'}},      {"3-4-99", {3, 4, 99, 1, 2, '-'}},
      {"14.03.2004", {14, 3, 2004, 2, 4, '.'}},  {"2004/03/14", {2004, 3, 14, 4, 2, '/'}},
      {"2004-3-4", {2004, 3, 4, 4, 1, '-'}},     {"00.00.00", {0, 0, 0, 2, 2, '.'}},
      {"12/31/1999", {12, 31, 1999, 2, 4, '/'}},
  };
  for (const Case& c : cases) {
    const std::optional<DateFields> read = read_date_token(c.token);
    // Ends the test on an empty result, which the lines below would otherwise dereference.
    ASSERT_TRUE(read) << c.token;
    EXPECT_EQ(read->first, c.fields.first) << c.token;
    EXPECT_EQ(read->second, c.fields.second) << c.token;
    EXPECT_EQ(read->third, c.fields.third) << c.token;
    // Compared as int so that a failure prints numbers whatever small type holds the counts.
    EXPECT_EQ(int{read->first_digits}, int{c.fields.first_digits}) << c.token;
    EXPECT_EQ(int{read->third_digits}, int{c.fields.third_digits}) << c.token;
    EXPECT_EQ(read->separator, c.fields.separator) << c.token;
  }
}

// The order given is never swapped to make a date fit: 14.03.2004 read month first is "none", as
// there is no month 14. A token valid both ways shows the difference, 03.04.05 being 4 March or 3
// April 2005.
TEST(ListingDates, DayInEachOrder) {
  struct Case {
    const char* token;
    const char* month_first;
    const char* day_first;
  };
  const Case cases[] = {
      {"03-14-99", "1999-03-14", "none"},
      {"14.03.2004", "none", "2004-03-14"},
      {"03.04.05", "2005-03-04", "2005-04-03"},
      // A year of two digits: 1930 to 2029.
      {"01-01-29", "2029-01-01", "2029-01-01"},
      {"01-01-30", "1930-01-01", "1930-01-01"},
      {"01-01-00", "2000-01-01", "2000-01-01"},
      {"01-01-0029", "0029-01-01", "0029-01-01"},
      // 29 February in leap years only, 2000 and 2004 but not 1900 or 2003.
      {"02-29-00", "2000-02-29", "none"},
      {"29.02.04", "none", "2004-02-29"},
      {"29.02.03", "none", "none"},
      {"02/29/1900", "none", "none"},
      // A year first is followed by its month, whatever the order.
      {"2004-02-29", "2004-02-29", "2004-02-29"},
      {"2004/14/03", "none", "none"},
      {"04-31-99", "none", "none"},
      {"00-01-99", "none", "none"},
      {"12-00-99", "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_in_order(c.token, DateOrder::month_first), c.month_first) << c.token;
    EXPECT_EQ(day_in_order(c.token, DateOrder::day_first), c.day_first) << c.token;
  }
}

// The hour is not converted here: 0:00p stays hour 0 with half p, and a token without a letter has
// half 0. Turning it into a 24-hour time is left to the next test's function.
TEST(ListingDates, ClockAsWritten) {
  struct Case {
    const char* token;
    int hour, minute;
    char half;
  };
  const Case cases[] = {
      {"9:05a", 9, 5, 'a'},
      {"22:30", 22, 30, 0},
      {"0:00p", 0, 0, 'p'},
      {"07:05", 7, 5, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ClockTime> clock = read_clock_token(c.token);
    ASSERT_TRUE(clock) << c.token;
    EXPECT_EQ(clock->hour, c.hour) << c.token;
    EXPECT_EQ(clock->minute, c.minute) << c.token;
    EXPECT_EQ(clock->half, c.half) << c.token;
  }
}

// With a half, 12 counts as 0 and the afternoon adds 12: 12:00a is 00:00, 12:30p stays 12:30 and
// 1:00p is 13:00. An hour above 12 with a half is refused, so 13:05p is "none", yet 13:30 stands
// beside Uhr, which names no half. A lone P as marker is ignored too, unlike a p joined to the
// time.
TEST(ListingDates, TimeOfDayWithItsHalf) {
  struct Case {
    const char* time;
    const char* markers;
    const char* read;
  };
  const Case cases[] = {
      {"23:59", "", "23:59"},
      {"24:00", "", "none"},
      {"0:05", "", "00:05"},
      {"0:05a", "", "00:05"},
      {"12:00a", "", "00:00"},
      {"12:30p", "", "12:30"},
      {"1:00p", "", "13:00"},
      {"13:05p", "", "none"},
      {"10:30", "PM", "22:30"},
      {"10:30", "AM", "10:30"},
      {"12:00", "AM", "00:00"},
      {"10:30", "p.m.", "22:30"},
      {"10:30", "a. m.", "10:30"},
      {"13:30", "PM", "none"},
      {"13:30", "Uhr", "13:30"},
      {"10:30", "P", "10:30"},
      // The marker ahead of the time, in Korean (UTF-8 and code page 949).
      {"10:30", "\xEC\x98\xA4\xED\x9B\x84", "22:30"},
      {"10:30", "\xBF\xC0\xC8\xC4", "22:30"},
      // The time's own letter before any marker.
      {"10:30p", "AM", "22:30"},
      // A time token of the classic page that is no clock.
      {"xx:yyp", "", "none"},
      {"123:45a", "", "none"},
      {"9:5", "PM", "none"},
      {"", "", "none"},
  };
  for (const Case& c : cases) {
    // Both inputs are printed, as several cases share the time 10:30 and differ only in the
    // marker.
    EXPECT_EQ(time_of_day(c.time, c.markers), c.read) << c.time << ' ' << c.markers;
  }
}
