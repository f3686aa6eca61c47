#include "listing/ls_dialect.h"

#include <cstdint>
#include <tuple>
#include <vector>

#include "listing/dialect_line.h"
#include "listing/listing_dates.h"
#include "listing/listing_tokens.h"
#include "platform/byte_search.h"

namespace {

constexpr std::string_view MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
/// The length of a month's name, of an ISO day (2004-03-14) and of a recent
/// file's day in --time-style=iso (03-14): what each date's first word is.
constexpr std::size_t MONTH_NAME_SIZE = 3;
constexpr std::size_t ISO_DAY_SIZE = 10;
constexpr std::size_t RECENT_ISO_DAY_SIZE = 5;

bool is_word_space(char c) {
  return c == ' ' || c == '\t';
}

/// The words of a line one after another, each a view into it: the blanks
/// of its first 64 bytes, where an entry's date stands, marked at once, and
/// the words that begin among them found from where words begin and end
/// there; any after them byte by byte.
class LineWordCursor {
 public:
  explicit LineWordCursor(std::string_view line) : line_(line) {
    const std::uint64_t blanks = blanks_ahead(line);
    begins_ = ~blanks & (blanks << 1 | 1);
    ends_ = blanks & (~blanks << 1);
  }

  /// Sets `word` to the next word; false, leaving it as it is, at the line's end.
  bool next(std::string_view& word) {
    std::size_t begin;
    if (begins_ != 0) {
      begin = static_cast<std::size_t>(__builtin_ctzll(begins_));
      begins_ &= begins_ - 1;
      if (ends_ != 0) {
        at_ = static_cast<std::size_t>(__builtin_ctzll(ends_));
        ends_ &= ends_ - 1;
      } else {
        at_ = first_from(MARKED, true);  // a word on past the marked bytes
      }
    } else {
      begin = first_from(at_, false);
      if (begin >= line_.size()) return false;
      at_ = first_from(begin, true);
    }
    word = line_.substr(begin, at_ - begin);
    return true;
  }

 private:
  static constexpr std::size_t MARKED = 64;  // the bytes whose blanks are marked

  /// Where the first byte from `at` on is a blank, where `blank`, or is
  /// none, tested byte by byte; the line's size for none.
  std::size_t first_from(std::size_t at, bool blank) const {
    while (at < line_.size() && is_word_space(line_[at]) != blank) ++at;
    return at;
  }

  /// Bit i for byte i of the line's first 64 that is a blank, or beyond its end.
  static std::uint64_t blanks_ahead(std::string_view line) {
    const char* const p = line.data();
    const std::size_t size = line.size();
    if (size >= MARKED) {
      return std::uint64_t{space_or_tab_bits(p)} | std::uint64_t{space_or_tab_bits(p + 16)} << 16 |
             std::uint64_t{space_or_tab_bits(p + 32)} << 32 |
             std::uint64_t{space_or_tab_bits(p + 48)} << 48;
    }
    std::uint64_t blanks = ~std::uint64_t{0} << size;
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) blanks |= std::uint64_t{space_or_tab_bits(p + at)} << at;
    if (at < size && size >= 16) {
      // The last 16 bytes, of which those before `at` are marked already.
      blanks |= std::uint64_t{space_or_tab_bits(p + size - 16) >> (16 - (size - at))} << at;
    }
    for (; size < 16 && at < size; ++at) blanks |= std::uint64_t{is_word_space(p[at])} << at;
    return blanks;
  }

  std::string_view line_;
  // Bit i for byte i of the first 64 where a word not yet split begins, and
  // where one ends (the blank after it, or the line's end).
  std::uint64_t begins_;
  std::uint64_t ends_;
  std::size_t at_ = 0;  // where the words not yet split begin, past those of the marks
};

/// The words of a line, split into `words` as far as they are asked for.
class SplitWords {
 public:
  SplitWords(std::string_view line, std::vector<std::string_view>& words)
      : cursor_(line), words_(words) {
    words_.clear();
  }

  /// True where the line has a word `i`, which is then split.
  bool has(std::size_t i) {
    while (words_.size() <= i && split_next()) {
    }
    return i < words_.size();
  }
  /// Word `i`, once `has(i)`.
  std::string_view operator[](std::size_t i) const { return words_[i]; }
  /// Every word of the line.
  const std::vector<std::string_view>& all() {
    while (split_next()) {
    }
    return words_;
  }

 private:
  bool split_next() {
    std::string_view word;
    if (!cursor_.next(word)) return false;
    words_.push_back(word);
    return true;
  }

  LineWordCursor cursor_;
  std::vector<std::string_view>& words_;
};

/// Reads a time of day, 10:30 or 10:30:00.000000000: a clock of two hour
/// digits and no 'a' or 'p'; false where it is none.
bool read_clock(std::string_view word, Timestamp& stamp) {
  if (word.size() < 5 || (word.size() > 5 && word[5] != ':')) return false;
  const std::optional<ClockTime> clock = read_clock_token(word.substr(0, 5));
  if (!clock || clock->half != 0) return false;
  stamp.hour = clock->hour;
  stamp.minute = clock->minute;
  return true;
}

/// The three letters of `name` as one number, the first the highest.
constexpr std::uint32_t packed_letters(std::string_view name) {
  return std::uint32_t{static_cast<unsigned char>(name[0])} << 16 |
         std::uint32_t{static_cast<unsigned char>(name[1])} << 8 |
         std::uint32_t{static_cast<unsigned char>(name[2])};
}

/// The number of the month that a name of three letters, such as Mar, names,
/// from 1; 0 for none. Compared with every month's name, without a branch
/// that the months of a listing, in no order, would mislead.
int number_of_month(std::string_view name) {
  const std::uint32_t letters = packed_letters(name);
  int number = 0;
  for (int i = 0; i < 12; ++i) number |= (letters == packed_letters(MONTHS[i])) * (i + 1);
  return number;
}

/// A set of bytes, looked up as one table.
class ByteSet {
 public:
  explicit constexpr ByteSet(std::string_view bytes) {
    for (const char c : bytes) in_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool has(char c) const { return in_[static_cast<unsigned char>(c)]; }

 private:
  bool in_[256] = {};
};

/// A mode's first letter, the file's type (a folder, a link, a device, ...),
/// and the letters of its nine permissions.
constexpr ByteSet MODE_TYPES("-dlcbpsDnC?");
constexpr ByteSet PERMISSIONS("rwxsStTlL-");

/// Puts a date without its year, in `stamp`, in the latest year that puts it
/// no later than `listed_at`; false where that makes no valid day.
bool put_in_latest_year(Timestamp& stamp, const Timestamp& listed_at) {
  const bool later = std::tie(stamp.month, stamp.day, stamp.hour, stamp.minute) >
                     std::tie(listed_at.month, listed_at.day, listed_at.hour, listed_at.minute);
  stamp.year = later ? listed_at.year - 1 : listed_at.year;
  return is_valid_day(stamp.year, stamp.month, stamp.day);
}

/// Reads the day of an ISO date, 2004-03-14, as --time-style=iso writes an
/// old file's date, into `stamp`, with none of its time; false where it is none.
bool read_iso_day(std::string_view date, Timestamp& stamp) {
  if (date.size() != ISO_DAY_SIZE) return false;
  const std::optional<DateFields> fields = read_date_token(date);
  stamp = Timestamp();
  if (!fields || fields->first_digits != 4 || fields->separator != '-' ||
      !date_in_order(*fields, DateOrder::month_first, stamp)) {
    return false;
  }
  stamp.has_time = false;
  return true;
}

/// Reads the date of --time-style=long-iso or full-iso, 2004-03-14 and its
/// time, into `stamp`; false where it is none.
bool read_iso_date(std::string_view date, std::string_view time, Timestamp& stamp) {
  if (!read_iso_day(date, stamp) || !read_clock(time, stamp)) return false;
  stamp.has_time = true;
  return true;
}

/// Reads a date of --time-style=iso for a recent file, 03-14 10:30, into
/// `stamp`: in the latest year that puts it no later than `listed_at`.
bool read_recent_iso_date(std::string_view date, std::string_view time, const Timestamp& listed_at,
                          Timestamp& stamp) {
  if (date.size() != RECENT_ISO_DAY_SIZE || date[2] != '-' || !is_digits(date.substr(0, 2)) ||
      !is_digits(date.substr(3, 2))) {
    return false;
  }
  stamp = Timestamp{0, digits_value(date.substr(0, 2)), digits_value(date.substr(3, 2)), 0, 0};
  return time.size() == 5 && read_clock(time, stamp) && put_in_latest_year(stamp, listed_at);
}

/// Reads the date that ls writes in English words, Mar 14  2004 or Mar 14
/// 10:30, into `stamp`, as read_month_date tells; false where it is none.
bool read_month_date_into(std::string_view month, std::string_view day,
                          std::string_view year_or_time, const Timestamp& listed_at,
                          Timestamp& stamp) {
  const int month_number = month.size() == MONTH_NAME_SIZE ? number_of_month(month) : 0;
  if (month_number == 0 || day.size() > 2 || !is_digits(day)) return false;
  stamp = Timestamp{0, month_number, digits_value(day), 0, 0};
  if (year_or_time.size() == 4 && is_digits(year_or_time)) {
    stamp.year = digits_value(year_or_time);
    stamp.has_time = false;
    return is_valid_day(stamp.year, stamp.month, stamp.day);
  }
  return year_or_time.size() == 5 && read_clock(year_or_time, stamp) &&
         put_in_latest_year(stamp, listed_at);
}

bool is_time_zone(std::string_view word) {
  return word.size() == 5 && (word[0] == '+' || word[0] == '-') && is_digits(word.substr(1));
}

/// Where a line's date is among its words, and what it says.
struct FoundDate {
  std::string_view before;  // the word before the date's first: a size, or a device's numbers
  std::string_view last;    // the date's last word, after which the name begins
  Timestamp stamp;          // where `unreadable` is false
  bool unreadable = false;  // a date whose month's name no dialect reads
};

/// Reads into `found` the date in English words or ISO date and time that
/// begins at `first`, `second` and `third` the words after it, `before` the
/// word ahead of it; false where they begin none. Each kind of date begins
/// with a word of its own length (a month's name, 2004-03-14, 03-14), so
/// `first` is tried as the one kind it may begin.
bool read_date_at(std::string_view before, std::string_view first, std::string_view second,
                  std::string_view third, const Timestamp& listed_at, FoundDate& found) {
  std::string_view last;
  if (first.size() == MONTH_NAME_SIZE) {
    if (!read_month_date_into(first, second, third, listed_at, found.stamp)) return false;
    last = third;
  } else if (first.size() == ISO_DAY_SIZE) {
    if (!read_iso_date(first, second, found.stamp)) return false;
    last = second.size() > 5 && is_time_zone(third) ? third : second;
  } else if (first.size() == RECENT_ISO_DAY_SIZE) {
    if (!read_recent_iso_date(first, second, listed_at, found.stamp)) return false;
    last = second;
  } else {
    return false;
  }
  found.before = before;
  found.last = last;
  return true;
}

/// Finds where the date is among the words of an entry's line, `words` split
/// past its mode, into `found`: the first date in English words or ISO date
/// and time after the mode, with a word after it; else an ISO day, else a
/// date in other words; false for none. Only the words up to the first date
/// are split, four at a time held; the rest of the line only where it holds
/// none, into `split`.
bool find_date(std::string_view line, LineWordCursor words, std::string_view mode,
               const Timestamp& listed_at, std::vector<std::string_view>& split, FoundDate& found) {
  std::string_view before = mode;
  std::string_view first;
  std::string_view second;
  std::string_view third;
  if (words.next(first) && words.next(second)) {
    while (words.next(third)) {
      if (read_date_at(before, first, second, third, listed_at, found)) return true;
      before = first;
      first = second;
      second = third;
    }
  }
  const std::vector<std::string_view>& all = SplitWords(line, split).all();
  // --time-style=iso's old file: its day, then the name.
  for (std::size_t i = 1; i + 1 < all.size(); ++i) {
    if (read_iso_day(all[i], found.stamp)) {
      found.before = all[i - 1];
      found.last = all[i];
      return true;
    }
  }
  // A date in other words: a size, then a month's name and a day, or a day
  // and a month's name, then the year or time.
  for (std::size_t i = 2; i + 2 < all.size(); ++i) {
    if (!is_digits(all[i - 1])) continue;
    if ((!is_digits(all[i]) && is_day_and_year_or_time(all[i + 1], all[i + 2])) ||
        (is_digits(all[i]) && !is_digits(all[i + 1]) &&
         is_day_and_year_or_time(all[i], all[i + 2]))) {
      found.before = all[i - 1];
      found.last = all[i + 2];
      found.unreadable = true;
      return true;
    }
  }
  return false;
}

}  // namespace

bool is_file_mode(std::string_view word) {
  if (word.size() < 10 || word.size() > 11 || !MODE_TYPES.has(word[0])) return false;
  for (std::size_t i = 1; i < 10; ++i) {
    if (!PERMISSIONS.has(word[i])) return false;
  }
  return word.size() == 10 || word[10] == '@' || word[10] == '+' || word[10] == '.';
}

EntryType type_of_mode(std::string_view mode) {
  if (mode[0] == 'd') return EntryType::folder;
  return mode[0] == 'l' ? EntryType::link : EntryType::file;
}

bool begins_long_listing(std::string_view line) {
  std::vector<std::string_view> split;
  SplitWords words(line, split);
  if (!words.has(0)) return false;
  if (words[0] == "total") return words.has(1) && !words.has(2) && line.substr(0, 6) == "total ";
  return line.front() != ' ' && is_file_mode(words[0]) && words.has(5);
}

std::optional<Timestamp> read_month_date(std::string_view month, std::string_view day,
                                         std::string_view year_or_time,
                                         const Timestamp& listed_at) {
  Timestamp stamp;
  if (!read_month_date_into(month, day, year_or_time, listed_at, stamp)) return std::nullopt;
  return stamp;
}

bool is_day_and_year_or_time(std::string_view day, std::string_view year_or_time) {
  if (day.size() > 2 || !is_digits(day)) return false;
  Timestamp unused{};
  return (year_or_time.size() == 4 && is_digits(year_or_time)) ||
         (year_or_time.size() == 5 && read_clock(year_or_time, unused));
}

bool LsDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  told_line(line, read);
  return true;
}

bool LsDialect::follow_heading(std::string_view line) {
  const bool after_blank = after_blank_;
  after_blank_ = is_blank_line(line);
  if (after_blank_) return true;
  if (after_blank && line.back() == ':' && !begins_long_listing(line)) {
    folder_.assign(line.substr(0, line.size() - 1));
    return true;
  }
  return false;
}

void LsDialect::told_line(std::string_view line, ListingLine& read) {
  if (follow_heading(line)) return;
  // The date stands among the first words, ahead of the name, which are
  // split up to it.
  LineWordCursor words(line);
  std::string_view mode;
  if (line.front() == ' ' || !words.next(mode) || !is_file_mode(mode)) return;  // a total line
  FoundDate date;
  if (!find_date(line, words, mode, listed_at_, words_, date)) return;
  tell_entry(read, names_only_ ? std::string_view() : folder_, {}, type_of_mode(mode));
  // A regular file's size; a device's place holds its numbers instead.
  if (!names_only_ && mode[0] == '-' && is_digits(date.before)) {
    std::uint64_t size = 0;
    if (read_size_digits(date.before, size)) read.size = size;
  }
  if (!names_only_ && !date.unreadable) read.modified = date.stamp;
  read.dated_unreadably = date.unreadable;
  const std::size_t name_at =
      static_cast<std::size_t>(date.last.data() - line.data()) + date.last.size() + 1;
  read.name = name_at < line.size() ? line.substr(name_at) : std::string_view();
  if (read.type == EntryType::link) cut_link_target(read.name, read.target);
}
