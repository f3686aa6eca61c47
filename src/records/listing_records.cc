#include "records/listing_records.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "listing/listing_languages.h"
#include "listing/listing_lines.h"
#include "text/record_text.h"
#include "text/utf8_text.h"

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

/// The digits of a date such as 03-14-99 or 2004-03-14.
struct DateFields {
  int first, second, third;
  std::size_t first_digits, third_digits;
  char separator;
};

DateFields read_date_fields(std::string_view date) {
  DateFields fields{0, 0, 0, 0, 0, 0};
  int* const values[] = {&fields.first, &fields.second, &fields.third};
  int group = 0;
  for (const char c : date) {
    if (is_digit(c)) {
      *values[group] = *values[group] * 10 + (c - '0');
      if (group == 0) ++fields.first_digits;
      if (group == 2) ++fields.third_digits;
    } else if (group < 2) {
      fields.separator = c;
      ++group;
    }
  }
  return fields;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool is_valid_day(int year, int month, int day) {
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > DAYS[month - 1]) return false;
  return month != 2 || day != 29 || is_leap_year(year);
}

/// A year of two digits as Windows reads it: 1930 to 2029.
int full_year(int year, std::size_t digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

/// The date in one order of day and month; nullopt where it is no valid date.
std::optional<Timestamp> date_in_order(const DateFields& fields, DateOrder order) {
  Timestamp date{};
  if (fields.first_digits == 4) {
    date = {fields.first, fields.second, fields.third, 0, 0};
  } else {
    const bool day_first = order == DateOrder::day_first;
    date = {full_year(fields.third, fields.third_digits), day_first ? fields.second : fields.first,
            day_first ? fields.first : fields.second, 0, 0};
  }
  if (!is_valid_day(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

/// The AM or PM that a time token's last letter, the markers after it or the
/// marker ahead of it (오후 10:30) give: 'a', 'p', or 0 for a 24-hour time.
char half_of_day(std::string_view time, std::string_view markers) {
  if (time.back() == 'a' || time.back() == 'p') return time.back();
  if (markers.empty()) return 0;
  if (const char half = marker_ahead_of_time(markers)) return half;
  const char first = static_cast<char>(markers[0] | 0x20);
  const bool meridiem = markers.size() >= 2 && ((markers[1] | 0x20) == 'm' || markers[1] == '.');
  return (first == 'a' || first == 'p') && meridiem ? first : 0;
}

/// Sets the hour and minute of `stamp` from the time; false where it is no time.
bool read_time(std::string_view time, std::string_view markers, Timestamp& stamp) {
  const char half = half_of_day(time, markers);
  if (time.back() == 'a' || time.back() == 'p') time.remove_suffix(1);
  const std::size_t colon = time.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || time.size() != colon + 3) {
    return false;
  }
  int hour = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_digit(time[i])) return false;
    hour = hour * 10 + (time[i] - '0');
  }
  if (!is_digit(time[colon + 1]) || !is_digit(time[colon + 2])) return false;
  const int minute = (time[colon + 1] - '0') * 10 + (time[colon + 2] - '0');
  if (minute > 59 || hour > (half ? 12 : 23)) return false;
  if (half) hour = hour % 12 + (half == 'p' ? 12 : 0);
  stamp.hour = hour;
  stamp.minute = minute;
  return true;
}

/// The short name of a Windows 95/98 or DOS line: its name, and where the
/// line has an extension column, a dot and the extension.
void compose_short_name(const ListingLine& line, std::string& out) {
  out.assign(line.short_name);
  if (line.has_short_extension) (out += '.').append(line.short_extension);
}

/// The entry's name in the listing's bytes, as the classic page writes it:
/// its name, or the short name that names a line without one.
std::string_view raw_name(const ListingLine& line, std::string& short_name) {
  if (!line.named_by_short_name) return line.name;
  compose_short_name(line, short_name);
  return short_name;
}

/// The kind of an entry by its size or kind column, or in a PowerShell
/// table by its mode: an l makes a link (d----l too), else a d a folder.
EntryType entry_type(const ListingLine& line) {
  if (line.table_columns) {
    if (line.mode.find('l') != std::string_view::npos) return EntryType::link;
    return line.mode.find('d') != std::string_view::npos ? EntryType::folder : EntryType::file;
  }
  const std::string_view size_or_kind = line.size_or_kind;
  if (size_or_kind.empty() || size_or_kind.front() != '<') return EntryType::file;
  return is_link_kind(size_or_kind) ? EntryType::link : EntryType::folder;
}

/// `count` with its thousands grouped by commas, as the warning writes it.
std::string grouped(std::uint64_t count) {
  char text[32];
  return std::string(text, write_grouped_number(count, text));
}

std::string files_and_bytes(std::uint64_t files, std::uint64_t bytes) {
  return grouped(files) + (files == 1 ? " file of " : " files of ") + grouped(bytes) +
         (bytes == 1 ? " byte" : " bytes");
}

/// `folder` joined with the name of one of its subfolders.
std::string joined_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path.append(name);
}

}  // namespace

ListingRecords::ListingRecords(ListingSource source, ListingRecordOptions options)
    : options_(std::move(options)) {
  read_listing(std::move(source));
  choose_code_page();
  choose_date_order();
}

/// Reads the listing's lines up to its end marker, and surveys them.
void ListingRecords::read_listing(ListingSource source) {
  ListingLines lines(std::move(source), options_.chunk_size);
  // The text is a little larger than the listing: a CR LF becomes an LF, but
  // a line that ends in the listing's last byte gains one.
  if (options_.size_hint < SIZE_MAX / 2)
    text_.reserve(static_cast<std::size_t>(options_.size_hint) + 1);
  constexpr std::string_view END_MARKER = "listed:";
  const std::boyer_moore_horspool_searcher end_marker(END_MARKER.begin(), END_MARKER.end());
  ListingLineReader reader;
  while (const std::optional<std::string_view> line = lines.next()) {
    // Only a line with "listed:" in it can hold the end marker.
    if (reader.ends_listing(*line,
                            std::search(line->begin(), line->end(), end_marker) != line->end())) {
      break;
    }
    text_.append(*line) += '\n';
  }
  failed_ = lines.failed();
  survey_text();
}

/// Surveys the listing's text, in parts at once on as many threads as help:
/// what one part tells is independent of the others.
void ListingRecords::survey_text() {
  constexpr std::size_t PART_SIZE = 4 << 20;
  const std::size_t parts = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                                  text_.size() / PART_SIZE + 1);
  std::vector<Survey> surveys(parts);
  std::vector<std::thread> threads;
  std::size_t begin = 0;
  for (std::size_t part = 0; part < parts; ++part) {
    std::size_t end = part + 1 == parts ? text_.size() : text_.size() / parts * (part + 1);
    // A part ends after an empty line, which no PowerShell table runs across.
    end = std::max(begin, std::min(text_.find("\n\n", end), text_.size()));
    if (end != text_.size()) end += 2;
    const std::string_view text(text_.data() + begin, end - begin);
    if (part + 1 == parts) {
      survey(text, surveys[part]);
    } else {
      threads.emplace_back([text, &found = surveys[part]] { survey(text, found); });
    }
    begin = end;
  }
  for (std::thread& thread : threads) thread.join();
  for (const Survey& part : surveys) survey_.take(part);
  entries_found_ = survey_.entries;
}

void ListingRecords::Survey::take(const Survey& later) {
  if (!has_volume && later.has_volume) {
    has_volume = true;
    volume_code_page = later.volume_code_page;
    label = later.label;
  }
  if (serial.empty()) serial = later.serial;
  if (heading_code_page == 0) heading_code_page = later.heading_code_page;
  if (summary_code_page == 0) summary_code_page = later.summary_code_page;
  day_first_fits = day_first_fits && later.day_first_fits;
  month_first_fits = month_first_fits && later.month_first_fits;
  if (first_separator == 0) first_separator = later.first_separator;
  entries += later.entries;
}

void ListingRecords::survey(std::string_view text, Survey& survey) {
  ListingLineReader reader;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    survey_line(reader.read(line), line, survey);
  }
}

void ListingRecords::survey_line(const ListingLine& line, std::string_view text, Survey& found) {
  switch (line.kind) {
    case LineKind::volume:
      if (!found.has_volume) {
        found.has_volume = true;
        found.volume_code_page = line.code_page;
        found.label.assign(line.text);
      }
      break;
    case LineKind::heading:
      if (found.heading_code_page == 0) {
        found.heading_code_page =
            heading_code_page(text, static_cast<std::size_t>(line.text.data() - text.data()));
      }
      break;
    case LineKind::serial:
      if (found.serial.empty()) found.serial.assign(line.text);
      break;
    case LineKind::summary:
      if (found.summary_code_page == 0) found.summary_code_page = summary_code_page(text);
      break;
    case LineKind::entry: {
      ++found.entries;
      if (line.date.empty()) break;
      const DateFields fields = read_date_fields(line.date);
      if (fields.first_digits == 4) break;
      const bool day_first = date_in_order(fields, DateOrder::day_first).has_value();
      const bool month_first = date_in_order(fields, DateOrder::month_first).has_value();
      if (!day_first && !month_first) break;  // no order makes it a date: warned of later
      if (found.first_separator == 0) found.first_separator = fields.separator;
      found.day_first_fits = found.day_first_fits && day_first;
      found.month_first_fits = found.month_first_fits && month_first;
      break;
    }
    default:
      break;
  }
}

/// The listing's own code page, unless one is given: that of the language of
/// its volume line, else of its first heading, else of its first summary line
/// that tells one, else 437.
void ListingRecords::choose_code_page() {
  code_page_ = options_.code_page;
  if (code_page_.kind != CodePage::Kind::raw) return;
  int told = survey_.volume_code_page ? survey_.volume_code_page : survey_.heading_code_page;
  if (told == 0) told = survey_.summary_code_page;
  const std::optional<CodePage> found =
      told == 65001 ? find_code_page("utf-8") : find_code_page(std::to_string(told ? told : 437));
  code_page_ = found ? *found : *find_code_page("437");
}

/// The order that all dates allow; where they allow both or neither, the one
/// given, else the one that the first date's separator stands for.
void ListingRecords::choose_date_order() {
  if (survey_.day_first_fits != survey_.month_first_fits) {
    date_order_ = survey_.day_first_fits ? DateOrder::day_first : DateOrder::month_first;
  } else if (options_.date_order) {
    date_order_ = *options_.date_order;
  } else {
    date_order_ = survey_.first_separator == '.' ? DateOrder::day_first : DateOrder::month_first;
  }
}

void ListingRecords::decode(std::string_view bytes, std::string& out) const {
  if (is_ascii(bytes)) {  // as most names are, in every code page
    out.assign(bytes);
    return;
  }
  out.clear();
  const bool automatic = options_.code_page.kind == CodePage::Kind::raw;
  if (automatic && code_page_.kind != CodePage::Kind::utf8 && is_multibyte_utf8(bytes)) {
    append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, bytes, out);
  } else {
    append_decoded(code_page_, bytes, out);
  }
}

std::optional<std::string_view> ListingRecords::next_line() {
  if (at_ == text_.size()) return std::nullopt;
  const std::size_t end = text_.find('\n', at_);
  const std::string_view line(text_.data() + at_, end - at_);
  at_ = end + 1;
  return line;
}

std::optional<Record> ListingRecords::next() {
  if (failed_ || stage_ == Stage::ended) return std::nullopt;
  if (stage_ == Stage::disc) {
    stage_ = Stage::records;
    return make_disc();
  }
  if (waiting_entry_) {
    const ListingLine line = *waiting_entry_;
    waiting_entry_.reset();
    return make_entry(line);
  }
  while (const std::optional<std::string_view> text = next_line()) {
    const ListingLine line = line_reader_.read(*text, code_page_);
    switch (line.kind) {
      case LineKind::heading:
        return make_folder(line);
      case LineKind::entry: {
        const std::string_view name = raw_name(line, raw_short_name_);
        if (name == "." || name == "..") break;  // the . and .. folders are no entries
        if (!in_folder_) {
          waiting_entry_ = line;
          return make_folder(ListingLine());
        }
        return make_entry(line);
      }
      case LineKind::summary:
        take_summary(line);
        break;
      case LineKind::totals:
        in_totals_ = true;
        break;
      default:
        break;
    }
  }
  stage_ = Stage::ended;
  return DiscEnd{};
}

Record ListingRecords::make_disc() {
  decode(survey_.label, label_);
  return Disc{options_.listing, label_.empty() ? std::string_view(options_.disc_name) : label_,
              label_, survey_.serial};
}

Record ListingRecords::make_folder(const ListingLine& line) {
  in_folder_ = true;
  folder_files_ = folder_bytes_ = 0;
  summary_due_ = !in_totals_;
  int suffix_code_page;
  // Decoded before its folders are told apart: a second byte of a pair may be a '\\'.
  decode(without_heading_suffix(line.text, suffix_code_page), short_folder_);
  folder_ = long_path(short_folder_);
  return Folder{folder_};
}

/// The path of a Windows 95/98 heading with the long name of each folder
/// that its parent's entry line gave; other paths as they are.
std::string ListingRecords::long_path(std::string_view short_path) const {
  for (std::size_t end = short_path.size(); end != 0 && end != std::string_view::npos;
       end = short_path.rfind('\\', end - 1)) {
    const auto found = long_paths_.find(short_path.substr(0, end));
    if (found != long_paths_.end()) return found->second + std::string(short_path.substr(end));
  }
  return std::string(short_path);
}

Record ListingRecords::make_entry(const ListingLine& line) {
  Entry entry;
  entry.type = entry_type(line);
  std::uint64_t size = 0;
  if (entry.type == EntryType::file && !line.size_or_kind.empty() &&
      read_size_digits(line.size_or_kind, size)) {
    entry.size = size;
  }
  if (entry.type == EntryType::file || line.size_or_kind == "<SYMLINK>") {
    ++folder_files_;
    folder_bytes_ += size;
  }
  short_name_.clear();
  if (line.dos_columns || line.named_by_short_name) {
    compose_short_name(line, raw_short_name_);
    decode(raw_short_name_, short_name_);
  }
  if (line.named_by_short_name) {
    name_ = short_name_;
  } else {
    decode(line.name, name_);
  }
  if (entry.type == EntryType::folder && line.dos_columns && !line.named_by_short_name) {
    long_paths_[joined_path(short_folder_, short_name_)] =
        joined_path(long_path(short_folder_), name_);
  }
  entry.name = name_;
  entry.short_name = short_name_;
  decode(line.target, target_);
  entry.target = target_;
  entry.modified = read_modified(line);
  return entry;
}

std::optional<Timestamp> ListingRecords::read_modified(const ListingLine& line) {
  if (line.date.empty()) return std::nullopt;
  const DateFields fields = read_date_fields(line.date);
  std::optional<Timestamp> stamp = date_in_order(fields, date_order_);
  if (stamp && read_time(line.time, line.markers, *stamp)) return stamp;
  std::string when(line.date);
  (when += ' ').append(line.time);
  if (!line.markers.empty()) (when += ' ').append(line.markers);
  std::string warning = joined_path(folder_, name_);
  if (!stamp && (date_in_order(fields, DateOrder::day_first) ||
                 date_in_order(fields, DateOrder::month_first))) {
    warning += ": the date " + std::string(line.date) +
               " does not fit the order of the listing's " +
               (date_order_ == DateOrder::day_first ? "day-first" : "month-first") +
               " dates; it has no modified value";
  } else {
    warning += ": " + when + " is no valid date and time; it has no modified value";
  }
  options_.warn(warning);
  return std::nullopt;
}

void ListingRecords::take_summary(const ListingLine& line) {
  if (!summary_due_ || in_totals_) return;
  summary_due_ = false;
  if (line.files == folder_files_ && line.bytes == folder_bytes_) return;
  options_.warn((folder_.empty() ? std::string("(the listing's first folder)") : folder_) +
                ": the listing counts " + files_and_bytes(line.files, line.bytes) + "; " +
                files_and_bytes(folder_files_, folder_bytes_) + " were read");
}
