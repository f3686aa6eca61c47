#include "listing/line_layout.h"

#include <algorithm>

#include "listing/dir_frame.h"
#include "listing/dos_dialect.h"
#include "listing/line_words.h"
#include "listing/listing_scanner.h"
#include "listing/nt_dialect.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank);
}

bool is_indented(std::string_view line) {
  return !line.empty() && is_blank(line.front());
}

ListingLine read_listing_line(std::string_view line, const CodePage& code_page) {
  if (std::optional<ListingLine> read = NtDialect().read(line, code_page)) return *read;
  return *DosDialect().read(line, code_page);
}

ListingLine read_indented_entry(std::string_view words, const CodePage& code_page) {
  ListingLine line;
  if (!read_nt_entry(words, code_page, line)) read_dos_entry(words, line);
  if (line.kind != LineKind::other && read_volume_or_heading(words)) return ListingLine();
  return line;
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
