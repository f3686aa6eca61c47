#include "listing/line_layout.h"

#include <algorithm>

#include "listing/line_words.h"
#include "listing/listing_tokens.h"

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank);
}

bool is_indented(std::string_view line) {
  return !line.empty() && is_blank(line.front());
}

bool read_size(std::string_view token, std::uint64_t& value) {
  return is_size_token(token) && read_size_digits(token, value);
}

bool read_size_digits(std::string_view token, std::uint64_t& value) {
  value = 0;
  for (const char c : token) {
    if (!is_digit(c)) continue;
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}
