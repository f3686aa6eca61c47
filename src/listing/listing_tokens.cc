#include "listing/listing_tokens.h"

#include <cstring>

#include "text/code_page.h"

namespace {

/// The value of two digits.
int two_digit_value(std::string_view digits) {
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

/// The size of the digit-group separator that `text` begins with, 0 for none.
std::size_t group_separator_size(std::string_view text) {
  const char first = text[0];
  if (first == ',' || first == '.' || first == '\'') return 1;
  if (static_cast<unsigned char>(first) < 0xA0) return 0;
  for (std::string_view separator : {"\xE2\x80\xAF", "\xC2\xA0", "\xFF", "\xA0"}) {
    if (text.substr(0, separator.size()) == separator) return separator.size();
  }
  return 0;
}

}  // namespace

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view before_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::size_t link_target_start(std::string_view name, const CodePage& code_page) {
  if (name.empty() || name.back() != ']') return std::string_view::npos;
  // The "]" may be the second byte of a pair; a blank never is, so the " ["
  // ahead of a target always stands for itself.
  CharacterDecoder characters(code_page);
  for (const char c : name.substr(0, name.size() - 1))
    characters.take(static_cast<unsigned char>(c));
  if (characters.in_sequence() && characters.take(']').count == 1) return std::string_view::npos;
  return name.rfind(" [");
}

bool is_link_kind(std::string_view kind) {
  return kind == "<JUNCTION>" || kind == "<SYMLINK>" || kind == "<SYMLINKD>";
}

bool is_time_token(std::string_view token) {
  const std::size_t n = token.size();
  return n >= 5 && n <= 7 && token[n - 4] == ':' && (token[n - 1] == 'a' || token[n - 1] == 'p');
}

bool is_end_marker(std::string_view token) {
  return token.size() >= END_MARKER.size() &&
         std::memcmp(token.data(), END_MARKER.data(), END_MARKER.size()) == 0;
}

bool is_clock_token(std::string_view token) {
  if (!token.empty() && (token.back() == 'a' || token.back() == 'p')) token.remove_suffix(1);
  // H:MM or HH:MM: the hour's digits are all that stands ahead of the ':'.
  const std::size_t size = token.size();
  if (size != 4 && size != 5) return false;
  const std::size_t hour_digits = size - 3;
  if (token[hour_digits] != ':' || !is_digit(token[0]) || !is_digit(token[hour_digits - 1]) ||
      !is_digit(token[size - 2]) || !is_digit(token[size - 1])) {
    return false;
  }
  const int hours = hour_digits == 1 ? token[0] - '0' : two_digit_value(token);
  return hours <= 23 && two_digit_value(token.substr(hour_digits + 1)) <= 59;
}

bool is_date_token(std::string_view token) {
  const std::size_t size = token.size();
  if (size < 6 || size > 10 || !is_digit(token[0])) return false;
  if (size == 10) {
    // The groups can only be 2, 2 and 4 digits (03/14/2004) or 4, 2 and 2 (2004-03-14).
    const std::size_t first_separator = is_digit(token[2]) ? 4 : 2;
    const char separator = token[first_separator];
    if ((separator != '-' && separator != '.' && separator != '/') ||
        token[first_separator + 3] != separator) {
      return false;
    }
    for (std::size_t at = 1; at != size; ++at) {
      if (at != first_separator && at != first_separator + 3 && !is_digit(token[at])) return false;
    }
    return true;
  }
  // Three groups of digits, each of the two separators right after a group.
  std::size_t group_end[3];
  std::size_t at = 1;
  for (std::size_t group = 0;; ++group) {
    while (at != size && is_digit(token[at])) ++at;
    group_end[group] = at;
    if (group == 2) break;
    const char separator = at == size ? '\0' : token[at];
    if ((separator != '-' && separator != '.' && separator != '/') ||
        (group == 1 && separator != token[group_end[0]])) {
      return false;
    }
    ++at;
  }
  const std::size_t groups[3] = {group_end[0], group_end[1] - group_end[0] - 1,
                                 group_end[2] - group_end[1] - 1};
  const auto one_or_two = [](std::size_t digits) { return digits == 1 || digits == 2; };
  return at == size && one_or_two(groups[1]) &&
         ((one_or_two(groups[0]) && (groups[2] == 2 || groups[2] == 4)) ||
          (groups[0] == 4 && one_or_two(groups[2])));
}

bool is_size_token(std::string_view token) {
  const std::size_t size = token.size();
  if (size >= TOKEN_HEAD_SIZE || size == 0 || !is_digit(token[0]) || !is_digit(token.back())) {
    return false;
  }
  // Groups of digits, one separator between each two; the last byte is a
  // digit, so a separator is always followed by a byte.
  for (std::size_t at = 1;;) {
    while (at != size && is_digit(token[at])) ++at;
    if (at == size) return true;
    const std::size_t separator = group_separator_size(token.substr(at));
    if (separator == 0 || !is_digit(token[at + separator])) return false;
    at += separator + 1;
  }
}

bool is_kind_token(std::string_view token) {
  return token.size() >= 2 && token.size() < TOKEN_HEAD_SIZE && token.front() == '<' &&
         token.back() == '>';
}

bool is_valid_day(int year, int month, int day) {
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > DAYS[month - 1]) return false;
  const bool leap_year = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day != 29 || leap_year;
}
