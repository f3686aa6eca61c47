#include "listing/line_layout.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "listing/listing_languages.h"
#include "listing/listing_scanner.h"

namespace {

constexpr std::array<bool, 256> make_blanks() {
  std::array<bool, 256> blanks{};
  for (const unsigned char c : {'\t', '\v', '\f', ' '}) blanks[c] = true;
  return blanks;
}
constexpr std::array<bool, 256> BLANKS = make_blanks();

bool is_blank(char c) {
  return BLANKS[static_cast<unsigned char>(c)];
}

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F');
}

std::string_view before_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

/// Skips to the end of the word at `p`, setting `nul` where it holds a NUL:
/// eight bytes at a time up to the first one below 0x21, where a blank or
/// NUL may be, then byte by byte.
const char* skip_word_bytes(const char* p, const char* end, bool& nul) {
  constexpr std::uint64_t EACH_BYTE = 0x0101010101010101u;
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, 8);
    if ((word - 0x21 * EACH_BYTE) & ~word & (0x80 * EACH_BYTE)) break;
  }
  for (; p != end && !is_blank(*p); ++p) nul |= *p == '\0';
  return p;
}

/// A walk over the words of a line.
struct Words {
  std::string_view line;
  std::size_t at = 0;

  void skip_blanks() {
    while (at < line.size() && is_blank(line[at])) ++at;
  }

  /// The next word as the token tests see it (up to its NUL, at most
  /// TOKEN_HEAD_SIZE bytes); false at the line's end.
  bool next(std::string_view& word) {
    const char* p = line.data() + at;
    const char* const end = line.data() + line.size();
    while (p != end && is_blank(*p)) ++p;
    const char* const start = p;
    bool nul = false;
    p = skip_word_bytes(p, end, nul);
    at = static_cast<std::size_t>(p - line.data());
    if (start == end) return false;
    word = std::string_view(start, static_cast<std::size_t>(p - start));
    if (nul) word = before_nul(word);
    word = word.substr(0, ListingReader::TOKEN_HEAD_SIZE);
    return true;
  }

  std::string_view rest() const { return line.substr(at); }
};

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

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

/// Cuts a link's target, its last " [" and all after it, off the end of `name`.
std::string_view cut_link_target(std::string_view name, const CodePage& code_page,
                                 std::string_view& target) {
  const std::size_t at = link_target_start(name, code_page);
  if (at == std::string_view::npos) return name;
  target = name.substr(at + 2, name.size() - at - 3);
  return name.substr(0, at);
}

/// Reads the rest of an NT line after its date and time: up to two markers,
/// the size or kind, and the name. False where no size or kind follows.
bool read_nt_columns(Words& words, const CodePage& code_page, ListingLine& line) {
  std::string_view word;
  const std::size_t markers_begin = words.at;
  std::size_t markers_end = words.at;
  for (int tokens = 0;; ++tokens) {
    if (!words.next(word)) return false;
    if (is_size_token(word) || is_kind_token(word)) break;
    if (tokens == 2) return false;
    markers_end = words.at;
  }
  line.markers = words.line.substr(markers_begin, markers_end - markers_begin);
  while (!line.markers.empty() && is_blank(line.markers.front())) line.markers.remove_prefix(1);
  line.size_or_kind = word;
  words.skip_blanks();
  line.name = words.rest();
  if (is_link_kind(word)) line.name = cut_link_target(line.name, code_page, line.target);
  return true;
}

/// False for a word that is surely no time, clock or end marker: one without
/// a ':' where those have it.
bool may_mark_entry(std::string_view word) {
  const std::size_t n = word.size();
  if (n >= 7 && word[0] == 'l') return true;
  return n >= 4 && n <= 7 && (word[n - 3] == ':' || word[n - 4] == ':');
}

/// Reads the words of a line for its entry or end marker, as the scan does.
void read_entry_words(std::string_view text, const CodePage& code_page, ListingLine& line) {
  Words words{text};
  std::string_view before[3];  // the first two words and the one ahead of the current
  std::size_t count = 0;
  std::string_view second_last;
  const auto remember = [&](std::string_view word) {
    if (count == 0) before[0] = word;
    if (count == 1) before[1] = word;
    second_last = before[2];
    before[2] = word;
    ++count;
  };
  std::string_view word;
  while (words.next(word)) {
    if (!may_mark_entry(word)) {
      remember(word);
      continue;
    }
    if (is_end_marker(word)) {
      line.kind = LineKind::end_marker;
      return;
    }
    const bool time = is_time_token(word);
    const bool clock = !time && is_clock_token(word);
    const bool marker_first = count == 2 && marker_ahead_of_time(before[1]) != 0;
    if ((count == 1 || marker_first) && (time || clock) && is_date_token(before[0])) {
      line.date = before[0];
      line.time = word;
      line.nt_columns = true;
      if (read_nt_columns(words, code_page, line)) line.kind = LineKind::entry;
      if (marker_first) {
        line.marker_first = true;
        line.markers = before[1];
      }
      return;
    }
    if (time || (count >= 2 && clock && is_date_token(before[2]))) {
      line.kind = LineKind::entry;
      line.time = word;
      const std::size_t time_end = words.at;
      if (count >= 1 && is_date_token(before[2])) line.date = before[2];
      if (count >= 3 && !line.date.empty() &&
          (is_size_token(second_last) || is_kind_token(second_last))) {
        line.dos_columns = true;
        line.size_or_kind = second_last;
      }
      line.short_name = before[0].substr(0, ListingReader::SHORT_NAME_PART_SIZE);
      line.has_short_extension = count >= 4;
      if (line.has_short_extension) {
        line.short_extension = before[1].substr(0, ListingReader::SHORT_NAME_PART_SIZE);
      }
      words.skip_blanks();
      if (words.at < text.size()) {
        line.name = text.substr(time_end + 1);
      } else {
        line.named_by_short_name = true;
      }
      if (!line.dos_columns && !line.named_by_short_name) {
        line.short_name = line.short_extension = {};
        line.has_short_extension = false;
      }
      return;
    }
    remember(word);
  }
}

/// The serial number "XXXX-XXXX" among the words of `text`; empty for none.
std::string_view find_serial(std::string_view text) {
  Words words{text};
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
  Words words{text};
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

/// True for the mode word of a table line: the letters d, a, r, h, s, l and -.
bool is_mode_word(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::strchr("darhsl-", c) != nullptr && c != '\0';
  });
}

/// Where the character of `column` (counted from 0) begins in `text`, each
/// byte but a UTF-8 continuation byte beginning one; npos beyond its end.
std::size_t byte_at_column(std::string_view text, std::size_t column) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    if (column-- == 0) return at;
  }
  return std::string_view::npos;
}

/// Reads the words ahead of a table line's name column: mode, date, time
/// with up to two markers before or after it, and perhaps a length.
bool read_table_columns(const std::string_view* words, std::size_t count, ListingLine& line) {
  if (count < 3 || !is_mode_word(words[0]) || !is_date_token(words[1])) return false;
  std::size_t at = 2;
  const auto markers_from = [&](std::size_t first) {
    while (at < count && at < first + 2 && !is_clock_token(words[at]) && !is_size_token(words[at]))
      ++at;
    if (at != first) {
      line.markers =
          std::string_view(words[first].data(),
                           static_cast<std::size_t>(words[at - 1].data() + words[at - 1].size() -
                                                    words[first].data()));
    }
  };
  markers_from(2);
  if (at == count || !is_clock_token(words[at])) return false;
  line.marker_first = at != 2;
  line.time = words[at++];
  if (!line.marker_first) markers_from(at);
  if (at < count && is_size_token(words[at])) line.size_or_kind = words[at++];
  if (at != count) return false;
  line.mode = words[0];
  line.date = words[1];
  return true;
}

}  // namespace

bool is_table_header(std::string_view text) {
  if (text.empty() || is_blank(text.front())) return false;
  Words words{text};
  std::string_view word;
  for (std::string_view expected : TABLE_HEADER_WORDS) {
    if (!words.next(word) || word != expected) return false;
  }
  return !words.next(word);
}

std::optional<TableColumns> read_table_dashes(std::string_view text) {
  std::size_t groups = 0;
  TableColumns columns;
  for (std::size_t at = 0; at < text.size();) {
    if (is_blank(text[at])) {
      ++at;
      continue;
    }
    if (text[at] != '-' || ++groups > 4) return std::nullopt;
    if (groups == 4) columns.name = at;
    while (at < text.size() && text[at] == '-') ++at;
    if (groups == 3) columns.length_end = at;
  }
  if (groups != 4) return std::nullopt;
  return columns;
}

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank);
}

ListingLine read_table_line(std::string_view text, const TableColumns& columns) {
  ListingLine line;
  const std::size_t name_at = byte_at_column(text, columns.name);
  Words words{text.substr(0, name_at)};
  constexpr std::size_t MOST_WORDS = 8;  // more than any entry line has ahead of its name
  std::string_view ahead[MOST_WORDS];
  std::size_t count = 0;
  for (std::string_view word; words.next(word);) {
    if (is_end_marker(word)) {
      line.kind = LineKind::end_marker;
      return line;
    }
    if (count < MOST_WORDS) ahead[count] = word;
    ++count;
  }
  // The name column must begin a word: one that cuts a word shows a line
  // that is not laid out by the columns.
  const bool name_begins_word =
      name_at != std::string_view::npos && name_at > 0 && is_blank(text[name_at - 1]);
  if (!name_begins_word || is_blank_line(text.substr(name_at)) || count > MOST_WORDS ||
      !read_table_columns(ahead, count, line)) {
    // A line that holds a mode and a date is a row all the same.
    Words row{text};
    std::string_view mode, date;
    line = ListingLine();
    if (row.next(mode) && row.next(date) && is_mode_word(mode) && is_date_token(date)) {
      line.kind = LineKind::unread_table_row;
    }
    return line;
  }
  line.kind = LineKind::entry;
  line.table_columns = true;
  line.name = without_trailing_blanks(text.substr(name_at));
  if (line.mode.find('l') != std::string_view::npos) {
    const std::size_t arrow = line.name.find(" -> ");
    if (arrow != std::string_view::npos) {
      line.target = line.name.substr(arrow + 4);
      line.name = line.name.substr(0, arrow);
    }
  }
  return line;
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

ListingLineReader::Place ListingLineReader::place(std::string_view text) {
  if (table_) {
    if (!is_blank_line(text)) return Place::table;
    table_.reset();
    return Place::rule;
  }
  if (after_header_) {
    after_header_ = false;
    if ((table_ = read_table_dashes(text))) return Place::rule;
  }
  after_header_ = !text.empty() && text.front() == 'M' && is_table_header(text);
  return after_header_ ? Place::rule : Place::outside;
}

ListingLine ListingLineReader::read(std::string_view text, const CodePage& code_page) {
  switch (place(text)) {
    case Place::table:
      return read_table_line(text, *table_);
    case Place::rule:
      return ListingLine();
    default:
      return read_listing_line(text, code_page);
  }
}

bool is_indented(std::string_view line) {
  return !line.empty() && is_blank(line.front());
}

ListingLine read_listing_line(std::string_view text, const CodePage& code_page) {
  ListingLine line;
  const bool indented = is_indented(text);
  if (indented) {
    std::string_view words = text;
    while (!words.empty() && is_blank(words.front())) words.remove_prefix(1);
    if (const std::optional<VolumeLine> volume = read_volume_line(words)) {
      line.kind = LineKind::volume;
      line.text = volume->label;
      line.code_page = volume->code_page;
      return line;
    }
    const std::size_t path = find_heading_path(words);
    if (path != std::string_view::npos) {
      line.kind = LineKind::heading;
      line.text = without_trailing_blanks(words.substr(path));
      return line;
    }
  }
  read_entry_words(text, code_page, line);
  if (line.kind != LineKind::other || !indented) return line;
  line = ListingLine();
  if (!(line.text = find_serial(text)).empty()) {
    line.kind = LineKind::serial;
  } else if (read_summary(text, line)) {
    line.kind = LineKind::summary;
  } else if (is_totals_heading(text)) {
    line.kind = LineKind::totals;
  }
  return line;
}

ListingLine read_indented_entry(std::string_view words, const CodePage& code_page) {
  ListingLine line;
  read_entry_words(words, code_page, line);
  if (line.kind != LineKind::other &&
      (read_volume_line(words) || find_heading_path(words) != std::string_view::npos)) {
    return ListingLine();
  }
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
