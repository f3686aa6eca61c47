#include "listing/ls_dialect.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "listing/dialect_line.h"
#include "listing/listing_dates.h"
#include "listing/listing_tokens.h"

namespace {

constexpr std::string_view MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
/// The length of a month's name, of an ISO day (2004-03-14) and of a recent
/// file's day in --time-style=iso (03-14): what each date's first word is.
constexpr std::size_t MONTH_NAME_SIZE = 3;
constexpr std::size_t ISO_DAY_SIZE = 10;
constexpr std::size_t RECENT_ISO_DAY_SIZE = 5;

/// The words of a line, each a view into it, split into `words` as far as
/// they are asked for: most lines tell what they are by their first words.
class SplitWords {
 public:
  SplitWords(std::string_view line, std::vector<std::string_view>& words)
      : line_(line), words_(words) {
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
  static bool is_space(char c) { return c == ' ' || c == '\t'; }
  bool split_next() {
    while (at_ < line_.size() && is_space(line_[at_])) ++at_;
    if (at_ == line_.size()) return false;
    const std::size_t begin = at_;
    while (at_ < line_.size() && !is_space(line_[at_])) ++at_;
    words_.push_back(line_.substr(begin, at_ - begin));
    return true;
  }

  std::string_view line_;
  std::vector<std::string_view>& words_;
  std::size_t at_ = 0;  // where the words not yet split begin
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

/// The date of --time-style=long-iso or full-iso, 2004-03-14 and its time.
/// A date without its year in the latest year that puts it no later than
/// `listed_at`; none where that makes no valid day.
std::optional<Timestamp> in_latest_year(Timestamp stamp, const Timestamp& listed_at) {
  const bool later = std::tie(stamp.month, stamp.day, stamp.hour, stamp.minute) >
                     std::tie(listed_at.month, listed_at.day, listed_at.hour, listed_at.minute);
  stamp.year = later ? listed_at.year - 1 : listed_at.year;
  if (!is_valid_day(stamp.year, stamp.month, stamp.day)) return std::nullopt;
  return stamp;
}

/// The day of an ISO date, 2004-03-14, as --time-style=iso writes an old
/// file's date; none of its time.
std::optional<Timestamp> read_iso_day(std::string_view date) {
  if (date.size() != ISO_DAY_SIZE) return std::nullopt;
  const std::optional<DateFields> fields = read_date_token(date);
  Timestamp stamp;
  if (!fields || fields->first_digits != 4 || fields->separator != '-' ||
      !date_in_order(*fields, DateOrder::month_first, stamp)) {
    return std::nullopt;
  }
  stamp.has_time = false;
  return stamp;
}

/// The date of --time-style=long-iso or full-iso, 2004-03-14 and its time.
std::optional<Timestamp> read_iso_date(std::string_view date, std::string_view time) {
  std::optional<Timestamp> stamp = read_iso_day(date);
  if (!stamp || !read_clock(time, *stamp)) return std::nullopt;
  stamp->has_time = true;
  return stamp;
}

/// A date of --time-style=iso for a recent file, 03-14 10:30: in the latest
/// year that puts it no later than `listed_at`.
std::optional<Timestamp> read_recent_iso_date(std::string_view date, std::string_view time,
                                              const Timestamp& listed_at) {
  if (date.size() != RECENT_ISO_DAY_SIZE || date[2] != '-' || !is_digits(date.substr(0, 2)) ||
      !is_digits(date.substr(3, 2))) {
    return std::nullopt;
  }
  Timestamp stamp{0, digits_value(date.substr(0, 2)), digits_value(date.substr(3, 2)), 0, 0};
  if (time.size() != 5 || !read_clock(time, stamp)) return std::nullopt;
  return in_latest_year(stamp, listed_at);
}

bool is_time_zone(std::string_view word) {
  return word.size() == 5 && (word[0] == '+' || word[0] == '-') && is_digits(word.substr(1));
}

/// Where a line's date is among its words, and what it says.
struct FoundDate {
  std::size_t first;  // the date's first word
  std::size_t last;   // its last word, after which the name begins
  std::optional<Timestamp> stamp;
  bool unreadable = false;  // a date whose month's name no dialect reads
};

/// Where the date is among the words of an entry's line: the first date in
/// English words or ISO date and time, with a word after it; else an ISO day,
/// else a date in other words. Only the words up to the first date are split.
std::optional<FoundDate> find_date(SplitWords& split, const Timestamp& listed_at) {
  // Each kind of date begins with a word of its own length (a month's name,
  // 2004-03-14, 03-14), so a word is tried as the one kind it may begin.
  for (std::size_t i = 1; split.has(i + 2); ++i) {
    if (split[i].size() == MONTH_NAME_SIZE) {
      if (const std::optional<Timestamp> stamp =
              read_month_date(split[i], split[i + 1], split[i + 2], listed_at)) {
        return FoundDate{i, i + 2, stamp};
      }
    } else if (split[i].size() == ISO_DAY_SIZE) {
      if (const std::optional<Timestamp> stamp = read_iso_date(split[i], split[i + 1])) {
        const bool zoned = split[i + 1].size() > 5 && is_time_zone(split[i + 2]);
        return FoundDate{i, zoned ? i + 2 : i + 1, stamp};
      }
    } else if (split[i].size() == RECENT_ISO_DAY_SIZE) {
      if (const std::optional<Timestamp> stamp =
              read_recent_iso_date(split[i], split[i + 1], listed_at)) {
        return FoundDate{i, i + 1, stamp};
      }
    }
  }
  const std::vector<std::string_view>& words = split.all();
  // --time-style=iso's old file: its day, then the name.
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (const std::optional<Timestamp> day = read_iso_day(words[i])) return FoundDate{i, i, day};
  }
  // A date in other words: a size, then a month's name and a day, or a day
  // and a month's name, then the year or time.
  for (std::size_t i = 2; i + 2 < words.size(); ++i) {
    if (!is_digits(words[i - 1])) continue;
    if ((!is_digits(words[i]) && is_day_and_year_or_time(words[i + 1], words[i + 2])) ||
        (is_digits(words[i]) && !is_digits(words[i + 1]) &&
         is_day_and_year_or_time(words[i], words[i + 2]))) {
      return FoundDate{i, i + 2, std::nullopt, true};
    }
  }
  return std::nullopt;
}

}  // namespace

bool is_file_mode(std::string_view word) {
  if (word.size() < 10 || word.size() > 11) return false;
  if (std::string_view("-dlcbpsDnC?").find(word[0]) == std::string_view::npos) return false;
  for (std::size_t i = 1; i < 10; ++i) {
    if (std::string_view("rwxsStTlL-").find(word[i]) == std::string_view::npos) return false;
  }
  return word.size() == 10 || std::string_view("@+.").find(word[10]) != std::string_view::npos;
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
  int month_number = 0;
  for (int i = 0; i < 12 && month.size() == MONTH_NAME_SIZE; ++i) {
    if (MONTHS[i] == month) month_number = i + 1;
  }
  if (month_number == 0 || day.size() > 2 || !is_digits(day)) return std::nullopt;
  Timestamp stamp{0, month_number, digits_value(day), 0, 0};
  if (year_or_time.size() == 4 && is_digits(year_or_time)) {
    stamp.year = digits_value(year_or_time);
    stamp.has_time = false;
  } else if (year_or_time.size() == 5 && read_clock(year_or_time, stamp)) {
    return in_latest_year(stamp, listed_at);
  } else {
    return std::nullopt;
  }
  if (!is_valid_day(stamp.year, stamp.month, stamp.day)) return std::nullopt;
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
  SplitWords words(line, words_);
  if (line.front() == ' ' || !words.has(0) || !is_file_mode(words[0])) return;  // a total line
  const std::optional<FoundDate> date = find_date(words, listed_at_);
  if (!date) return;
  tell_entry(read, names_only_ ? std::string_view() : folder_, {}, type_of_mode(words[0]));
  // A regular file's size; a device's place holds its numbers instead.
  if (!names_only_ && words[0][0] == '-' && is_digits(words[date->first - 1])) {
    std::uint64_t size = 0;
    if (read_size_digits(words[date->first - 1], size)) read.size = size;
  }
  if (!names_only_) read.modified = date->stamp;
  read.dated_unreadably = date->unreadable;
  const std::string_view last = words[date->last];
  const std::size_t name_at = static_cast<std::size_t>(last.data() - line.data()) + last.size() + 1;
  read.name = name_at < line.size() ? line.substr(name_at) : std::string_view();
  if (read.type == EntryType::link) cut_link_target(read.name, read.target);
}
