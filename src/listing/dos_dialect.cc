#include "listing/dos_dialect.h"

#include "listing/dir_frame.h"
#include "listing/line_words.h"
#include "listing/listing_scanner.h"

namespace {

/// False for a word that is surely no time, clock or end marker: one without
/// a ':' where those have it.
bool may_mark_entry(std::string_view word) {
  const std::size_t n = word.size();
  if (n >= 7 && word[0] == 'l') return true;
  return n >= 4 && n <= 7 && (word[n - 3] == ':' || word[n - 4] == ':');
}

}  // namespace

void read_dos_entry(std::string_view text, ListingLine& line) {
  LineWords words{text};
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
    if (!is_time_token(word) && !(count >= 2 && is_clock_token(word) && is_date_token(before[2]))) {
      remember(word);
      continue;
    }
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
      line.name = before_nul(text.substr(time_end + 1));
    } else {
      line.named_by_short_name = true;
    }
    if (!line.dos_columns && !line.named_by_short_name) {
      line.short_name = line.short_extension = {};
      line.has_short_extension = false;
    }
    return;
  }
}

std::optional<ListingLine> DosDialect::read(std::string_view line, const CodePage&) {
  return read_dir_line(line, [](std::string_view text, ListingLine& read) {
    read_dos_entry(text, read);
    return true;
  });
}
