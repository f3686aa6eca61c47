#include "listing/dir_frame.h"

#include <algorithm>
#include <cstdint>

#include "listing/line_words.h"
#include "listing/listing_languages.h"

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

/// Where the path of a heading begins in `words`, a line from its first word
/// on: the first word that begins with a drive letter and ":\", or with
/// "\\", or with "/" after a word that ends in ':' (PowerShell on Linux,
/// "    Directory: /home/ann/Music"); npos for none.
std::size_t find_heading_path(std::string_view words) {
  for (std::size_t at = 0; at + 1 < words.size(); ++at) {
    if (at != 0 && !is_blank(words[at - 1])) continue;
    if (words[at] == '\\' && words[at + 1] == '\\') return at;
    if (words[at] == '/' && at >= 2 && words[at - 2] == ':') return at;
    if (at + 2 < words.size() && is_ascii_letter(words[at]) && words[at + 1] == ':' &&
        words[at + 2] == '\\') {
      return at;
    }
  }
  return std::string_view::npos;
}

/// The serial number "XXXX-XXXX" among the words of `text`; empty for none.
std::string_view find_serial(std::string_view text) {
  LineWords words{text};
  std::string_view word;
  while (words.next(word)) {
    if (word.size() == 9 && word[4] == '-' &&
        std::all_of(word.begin(), word.begin() + 4, is_hex_digit) &&
        std::all_of(word.begin() + 5, word.end(), is_hex_digit)) {
      return word;
    }
  }
  return {};
}

/// Reads a summary line: a count of files first, then a count of bytes,
/// whose groups may also stand apart as words of three digits.
bool read_summary(std::string_view text, ListingLine& line) {
  LineWords words{text};
  std::string_view word;
  if (!words.next(word) || !read_size(without_count_word(word), line.files)) return false;
  bool found = false;
  while (words.next(word)) {
    std::uint64_t value;
    const bool number = read_size(word, value);
    if (found) {
      if (!number || word.size() != 3 || line.bytes > (UINT64_MAX - value) / 1000) break;
      line.bytes = line.bytes * 1000 + value;
    } else if (number) {
      line.bytes = value;
      found = true;
    }
  }
  return found;
}

/// True where the line's last word ends in ':', as the heading of the closing
/// block does in every language ("Total Files Listed:", "Anzahl der
/// angezeigten Dateien:", "Total des fichiers listés :").
bool is_totals_heading(std::string_view text) {
  text = without_trailing_blanks(text);
  return !text.empty() && text.back() == ':';
}

}  // namespace

std::optional<ListingLine> read_volume_or_heading(std::string_view text) {
  const std::string_view words = after_blanks(text);
  ListingLine line;
  if (const std::optional<VolumeLine> volume = read_volume_line(words)) {
    line.kind = LineKind::volume;
    line.text = volume->label;
    line.code_page = volume->code_page;
    return line;
  }
  const std::size_t path = find_heading_path(words);
  if (path == std::string_view::npos) return std::nullopt;
  line.kind = LineKind::heading;
  line.text = without_trailing_blanks(words.substr(path));
  return line;
}

ListingLine read_frame_line(std::string_view text) {
  ListingLine line;
  if (!(line.text = find_serial(text)).empty()) {
    line.kind = LineKind::serial;
  } else if (read_summary(text, line)) {
    line.kind = LineKind::summary;
  } else if (is_totals_heading(text)) {
    line.kind = LineKind::totals;
  }
  return line;
}
