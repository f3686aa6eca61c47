#include "listing/nt_dialect.h"

#include "listing/dir_frame.h"
#include "listing/line_words.h"
#include "listing/listing_dates.h"
#include "listing/listing_languages.h"
#include "listing/listing_tokens.h"

namespace {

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
bool read_nt_columns(LineWords& words, const CodePage& code_page, ListingLine& line) {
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

bool is_time_or_clock(std::string_view word) {
  return is_time_token(word) || is_clock_token(word);
}

}  // namespace

bool read_nt_entry(std::string_view text, const CodePage& code_page, ListingLine& line) {
  LineWords words{text};
  std::string_view date, word;
  if (!words.next(date)) return false;
  const std::optional<DateFields> date_fields = read_date_token(date);
  if (!date_fields || !words.next(word)) return false;
  std::string_view marker;
  if (!is_time_or_clock(word)) {
    // A marker ahead of the time, as Korean and Chinese write it.
    if (marker_ahead_of_time(word) == 0) return false;
    marker = word;
    if (!words.next(word) || !is_time_or_clock(word)) return false;
  }
  line.date = date;
  line.date_fields = *date_fields;
  line.time = word;
  line.nt_columns = true;
  if (read_nt_columns(words, code_page, line)) line.kind = LineKind::entry;
  if (!marker.empty()) {
    line.marker_first = true;
    line.markers = marker;
  }
  return true;
}

bool NtDialect::read(std::string_view line, const CodePage& code_page, ListingLine& read) {
  return read_dir_line(
      line,
      [&](std::string_view text, ListingLine& entry) {
        return read_nt_entry(text, code_page, entry);
      },
      read);
}
