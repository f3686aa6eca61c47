/*
 * Gives an entry's type as a fixed word, and writes its time into the caller's buffer, without a
 * closing NUL, as digit pairs copied from a table built at compile time.
 */
#include "records/record_fields.h"

#include <cstring>

namespace {

/// The two digits of each number below 100, one after the other.
struct DigitPairs {
  char digits[200];
};

constexpr DigitPairs digit_pairs() {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.digits[2 * i] = static_cast<char>('0' + i / 10);
    pairs.digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

constexpr DigitPairs DIGIT_PAIRS = digit_pairs();

/// Writes the last two digits of `value`.
char* write_two_digits(int value, char* out) {
  // The remainder keeps the index inside the table for any value: 7 copies bytes 14 and 15, "07".
  std::memcpy(out, DIGIT_PAIRS.digits + 2 * (static_cast<unsigned>(value) % 100), 2);
  return out + 2;
}

}  // namespace

std::string_view entry_type_name(EntryType type) {
  switch (type) {
    case EntryType::folder:
      return "folder";
    case EntryType::link:
      return "link";
    case EntryType::unknown:
      return "";
    case EntryType::file:
      // Leaves for the return below, which also takes any value outside the enumerators.
      break;
  }
  return "file";
}

char* write_timestamp(const Timestamp& time, char* out) {
  // 2024 gives "20" here, then "24" by the remainder.
  out = write_two_digits(time.year / 100, out);
  out = write_two_digits(time.year, out);
  *out++ = '-';
  out = write_two_digits(time.month, out);
  *out++ = '-';
  out = write_two_digits(time.day, out);
  if (!time.has_time) return out;
  *out++ = 'T';
  out = write_two_digits(time.hour, out);
  *out++ = ':';
  return write_two_digits(time.minute, out);
}
