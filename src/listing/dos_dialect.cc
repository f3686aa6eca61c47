#include "listing/dos_dialect.h"

#include "listing/dir_frame.h"
#include "listing/line_words.h"
#include "listing/listing_dates.h"
#include "listing/listing_tokens.h"

namespace {

/// False for a word that is surely no time, clock or end marker: one without
/// a ':' where those have it.
bool may_mark_entry(std::string_view word) {
  const std::size_t n = word.size();
  if (n >= 7 && word[0] == 'l') return true;
  return n >= 4 && n <= 7 && (word[n - 3] == ':' || word[n - 4] == ':');
}

/// The words of a line ahead of the one being looked at.
struct WordsBefore {
  std::string_view first, second;  // the line's first two words
  std::string_view previous;       // the word just ahead
  std::string_view second_last;    // the word ahead of that
  std::size_t count = 0;

  void remember(std::string_view word) {
    if (count == 0) first = word;
    if (count == 1) second = word;
    second_last = previous;
    previous = word;
    ++count;
  }
};

/// Reads the entry that the time token just read by `words` marks, after the
/// words `before` it: its date and size or kind where they stand ahead of the
/// time, its short name's columns, and its name, the rest of the line (or,
/// where nothing follows, its short name).
void take_entry(std::string_view text, const WordsBefore& before, std::string_view time,
                LineWords& words, ListingLine& line) {
  line.kind = LineKind::entry;
  line.time = time;
  const std::size_t time_end = words.at;
  if (before.count >= 1) {
    if (const std::optional<DateFields> date = read_date_token(before.previous)) {
      line.date = before.previous;
      line.date_fields = *date;
    }
  }
  if (before.count >= 3 && !line.date.empty() &&
      (is_size_token(before.second_last) || is_kind_token(before.second_last))) {
    line.dos_columns = true;
    line.size_or_kind = before.second_last;
  }
  line.short_name = before.first.substr(0, SHORT_NAME_PART_SIZE);
  line.has_short_extension = before.count >= 4;
  if (line.has_short_extension) {
    line.short_extension = before.second.substr(0, SHORT_NAME_PART_SIZE);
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
}

}  // namespace

void read_dos_entry(std::string_view text, ListingLine& line) {
  LineWords words{text};
  WordsBefore before;
  std::string_view word;
  while (words.next(word)) {
    if (!may_mark_entry(word)) {
      before.remember(word);
      continue;
    }
    if (is_end_marker(word)) {
      line.kind = LineKind::end_marker;
      return;
    }
    if (is_time_token(word) ||
        (before.count >= 2 && is_clock_token(word) && is_date_token(before.previous))) {
      take_entry(text, before, word, words, line);
      return;
    }
    before.remember(word);
  }
}

bool DosDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  return read_dir_line(
      line,
      [](std::string_view text, ListingLine& entry) {
        read_dos_entry(text, entry);
        return true;
      },
      read);
}
