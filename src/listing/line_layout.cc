/*
 * Helpers that the dialects share for clearing a line's record, testing blanks, reading counts and
 * wording paths and warnings. Sizes pass a token check before their digits are gathered.
 */
#include "listing/line_layout.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "listing/line_words.h"
#include "listing/listing_tokens.h"

void make_empty(ListingLine& line) {
  static_assert(std::is_trivially_copyable_v<ListingLine>, "a line is copied by its bytes");
  static constexpr ListingLine empty{};
  constexpr std::size_t PIECE = 64;
  char* const to = reinterpret_cast<char*>(&line);
  const char* const from = reinterpret_cast<const char*>(&empty);
  std::size_t at = 0;
  // Whole pieces go first; the copy after the loop takes what is left, fewer than 64 bytes.
  for (; at + PIECE <= sizeof line; at += PIECE) std::memcpy(to + at, from + at, PIECE);
  std::memcpy(to + at, from + at, sizeof line - at);
}

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank);
}

bool is_indented(std::string_view line) {
  return !line.empty() && is_blank(line.front());
}

bool read_size(std::string_view token, std::uint64_t& value) {
  // A token that is no size leaves `value` untouched; one too large leaves a partial number in it.
  return is_size_token(token) && read_size_digits(token, value);
}

bool read_size_digits(std::string_view token, std::uint64_t& value) {
  value = 0;
  for (const char c : token) {
    if (!is_digit(c)) continue;
    // The bound suits whichever digit comes next: 1844674407370955160 passes, since ten times it
    // plus 9 still fits, so the six highest 64-bit values are refused too.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

std::string unread_table_warning(std::string_view folder, std::size_t lines,
                                 std::size_t first_line) {
  const std::string table =
      folder.empty() ? std::string(" of a table") : " of the table under " + std::string(folder);
  const std::string first = std::to_string(first_line);
  if (lines == 1) return "1 line" + table + " could not be read by its columns: line " + first;
  return std::to_string(lines) + " lines" + table +
         " could not be read by its columns; the first is line " + first;
}

std::string nul_name_warning(std::size_t line) {
  return "a NUL byte in a name is written as U+FFFD; the first such name is on line " +
         std::to_string(line);
}

std::string joined_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder gives the name alone, and "D:\" gets no second backslash.
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path.append(name);
}
