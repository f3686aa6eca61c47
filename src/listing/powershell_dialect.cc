#include "listing/powershell_dialect.h"

#include <algorithm>
#include <cstring>

#include "listing/dialect_line.h"
#include "listing/line_words.h"
#include "listing/listing_dates.h"
#include "listing/listing_tokens.h"

namespace {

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
  if (count < 3 || !is_mode_word(words[0])) return false;
  const std::optional<DateFields> date = read_date_token(words[1]);
  if (!date) return false;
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
  line.date_fields = *date;
  return true;
}

}  // namespace

bool is_table_header(std::string_view text) {
  if (text.empty() || is_blank(text.front())) return false;
  LineWords words{text};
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

ListingLine read_table_line(std::string_view text, const TableColumns& columns) {
  ListingLine line;
  const std::size_t name_at = byte_at_column(text, columns.name);
  LineWords words{text.substr(0, name_at)};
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
    LineWords row{text};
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
  if (line.mode.find('l') != std::string_view::npos) cut_link_target(line.name, line.target);
  return line;
}

PowerShellTableDialect::Place PowerShellTableDialect::place(std::string_view text) {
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

bool PowerShellTableDialect::read(std::string_view text, const CodePage&, ListingLine& read) {
  switch (place(text)) {
    case Place::table:
      read = read_table_line(text, *table_);
      return true;
    case Place::rule:
      return true;
    default:
      return false;
  }
}
