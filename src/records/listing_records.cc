#include "records/listing_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>

#include "listing/line_layout.h"
#include "listing/listing_dates.h"
#include "listing/listing_languages.h"
#include "listing/listing_text.h"
#include "listing/listing_tokens.h"
#include "platform/byte_search.h"
#include "platform/in_order.h"
#include "text/record_text.h"
#include "text/utf8_text.h"

namespace {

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

/// True where `line` holds a '<' (a folder's or link's kind) or the end
/// marker, found in one search for '<' and ':', the end marker's last byte.
bool holds_kind_or_end_marker(std::string_view line) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  constexpr std::size_t BEFORE_COLON = END_MARKER.size() - 1;
  for (const char* p = begin; (p = find_first_of(p, end, '<', ':', ':')) != end; ++p) {
    if (*p == '<') return true;
    if (static_cast<std::size_t>(p - begin) >= BEFORE_COLON &&
        std::memcmp(p - BEFORE_COLON, END_MARKER.data(), BEFORE_COLON) == 0) {
      return true;
    }
  }
  return false;
}

/// True where `line` holds a ':' or a '\\', as every heading does.
bool holds_colon_or_backslash(std::string_view line) {
  const char* const end = line.data() + line.size();
  return find_first_of(line.data(), end, ':', '\\', '\\') != end;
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

/// The buffers that the parts' bytes are read into as they are surveyed,
/// each lent to one part at a time: no more of them than are surveyed at once.
class LentBuffers {
 public:
  /// A buffer for a part's bytes: one given back, or a new one.
  std::string lend() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return std::string();
    std::string buffer = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }
  /// Gives back a buffer once the part that it was lent to is surveyed.
  void give_back(std::string buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> free_;
};

}  // namespace

/// Reads one part of the listing's lines as records into a batch.
class ListingRecords::PartReader {
 public:
  PartReader(const ListingRecords& records, RecordBatch& batch)
      : records_(records), batch_(batch), line_reader_(records.kind_) {}

  void read(const Part& part);

 private:
  std::string_view decoded(std::string_view bytes);
  void mark(BatchMark::Kind kind, std::string_view text = {}, std::uint64_t files = 0,
            std::uint64_t bytes = 0);
  void begin_folder(std::string_view path);
  void add_entry(const ListingLine& line);
  void read_modified(const ListingLine& line, Entry& entry);

  const ListingRecords& records_;
  RecordBatch& batch_;
  ListingLineReader line_reader_;
  std::string_view folder_;  // the path of the folder whose entries are read
  bool in_folder_ = false;
  std::uint64_t files_read_ = 0;  // since the last mark
  std::uint64_t bytes_read_ = 0;
  std::string decoding_;
  std::string short_name_;
  /// The mark of the lines of the current table that its columns cannot
  /// read, by its place among the batch's marks; none before the first.
  std::optional<std::size_t> unread_table_;
};

void ListingRecords::PartReader::read(const Part& part) {
  batch_.clear();
  folder_ = batch_.folder =
      part.heading.empty() ? std::string_view()
                           : batch_.text.keep(records_.folder_path(part.heading, part.heading_at));
  in_folder_ = part.in_folder;
  if (part.reader) line_reader_ = *part.reader;
  const std::optional<std::string_view> text =
      records_.bytes_.view(part.begin, part.end - part.begin, batch_.bytes, batch_.read_error);
  if (!text) return;
  TextLines lines(*text);
  std::size_t at = part.begin;
  while (const std::optional<std::string_view> text_line = lines.next()) {
    const ListingLine line = line_reader_.read(*text_line, records_.code_page_);
    switch (line.kind) {
      case LineKind::heading:
        begin_folder(batch_.text.keep(records_.folder_path(line.text, at)));
        unread_table_.reset();
        break;
      case LineKind::unread_table_row:
        if (unread_table_) {
          ++batch_.marks[*unread_table_].files;
        } else {
          unread_table_ = batch_.marks.size();
          mark(BatchMark::Kind::unread_table, {}, 1);
          batch_.marks.back().line = batch_.lines;
        }
        break;
      case LineKind::entry: {
        ++batch_.entry_lines;
        if (!is_plain_ascii(line.name) && line.name.find('\0') != std::string_view::npos) {
          mark(BatchMark::Kind::nul_name);
          batch_.marks.back().line = batch_.lines;
        }
        const std::string_view name = raw_name(line, short_name_);
        if (name == "." || name == "..") break;  // the . and .. folders are no entries
        if (!in_folder_) begin_folder({});
        add_entry(line);
        break;
      }
      case LineKind::summary:
        mark(BatchMark::Kind::summary, {}, line.files, line.bytes);
        break;
      case LineKind::totals:
        mark(BatchMark::Kind::totals);
        break;
      default:
        break;
    }
    at = part.begin + lines.at();
    ++batch_.lines;
  }
  batch_.files_read = files_read_;
  batch_.bytes_read = bytes_read_;
}

/// The bytes decoded: as they are where they are ASCII without a NUL, as
/// most names are in every code page, else kept in the batch.
std::string_view ListingRecords::PartReader::decoded(std::string_view bytes) {
  if (is_plain_ascii(bytes)) return bytes;
  records_.decode(bytes, decoding_);
  return batch_.text.keep(decoding_);
}

void ListingRecords::PartReader::mark(BatchMark::Kind kind, std::string_view text,
                                      std::uint64_t files, std::uint64_t bytes) {
  batch_.marks.push_back(
      BatchMark{kind, batch_.entries.size(), text, files, bytes, files_read_, bytes_read_});
  files_read_ = bytes_read_ = 0;
}

void ListingRecords::PartReader::begin_folder(std::string_view path) {
  in_folder_ = true;
  folder_ = path;
  mark(BatchMark::Kind::folder, path);
}

void ListingRecords::PartReader::add_entry(const ListingLine& line) {
  // Made in its place in the batch, each field written there once.
  Entry& entry = batch_.entries.emplace_back();
  entry.type = entry_type(line);
  std::uint64_t size = 0;
  if (entry.type == EntryType::file && !line.size_or_kind.empty() &&
      read_size_digits(line.size_or_kind, size)) {
    entry.size = size;
  }
  if (entry.type == EntryType::file || line.size_or_kind == "<SYMLINK>") {
    ++files_read_;
    bytes_read_ += size;
  }
  if (line.dos_columns || line.named_by_short_name) {
    compose_short_name(line, short_name_);
    records_.decode(short_name_, decoding_);
    entry.short_name = batch_.text.keep(decoding_);
  }
  entry.name = line.named_by_short_name ? entry.short_name : decoded(line.name);
  entry.target = decoded(line.target);
  read_modified(line, entry);
}

/// Sets the entry's modified time from its line's date and time; where they
/// make none, warns of it, ahead of the entry.
void ListingRecords::PartReader::read_modified(const ListingLine& line, Entry& entry) {
  if (line.date.empty()) return;
  const DateFields& fields = line.date_fields;
  const DateOrder order = records_.date_order_;
  Timestamp& stamp = entry.modified.emplace();
  const bool dated = date_in_order(fields, order, stamp);
  if (dated && read_time_of_day(line.time, line.markers, stamp)) return;
  entry.modified.reset();
  std::string warning = joined_path(folder_, entry.name);
  if (!dated &&
      (fits_order(fields, DateOrder::day_first) || fits_order(fields, DateOrder::month_first))) {
    warning += ": the date " + std::string(line.date) +
               " does not fit the order of the listing's " +
               (order == DateOrder::day_first ? "day-first" : "month-first") +
               " dates; it has no modified value";
  } else {
    ((warning += ": ").append(line.date) += ' ').append(line.time);
    if (!line.markers.empty()) (warning += ' ').append(line.markers);
    warning += " is no valid date and time; it has no modified value";
  }
  mark(BatchMark::Kind::warning, batch_.text.keep(warning));
  --batch_.marks.back().at;  // the entry is in the batch already
}

ListingRecords::ListingRecords(std::string_view text, ListingRecordOptions options)
    : options_(std::move(options)), bytes_(text) {
  survey_text();
}

ListingRecords::ListingRecords(PositionedRead read, std::size_t size, ListingRecordOptions options)
    : options_(std::move(options)), bytes_(std::move(read), size) {
  survey_text();
}

/// Finds what the whole listing tells before its records are read.
void ListingRecords::survey_text() {
  if (options_.kind != ListingKind::dir) return survey_told_parts();
  const std::vector<FolderEntryLine> folder_entries = survey_parts();
  if (failed_) return;
  choose_code_page();
  choose_date_order();
  find_long_paths(folder_entries);
  decode(survey_.label, label_);
}

/// The text of one of the listing's parts, read into `buffer` where it is
/// not in memory.
std::optional<PartText> ListingRecords::read_part_text(std::size_t part, std::string& buffer,
                                                       int& error) const {
  const std::size_t part_size = std::max<std::size_t>(options_.part_size, 1);
  return ::read_part_text(bytes_, part * part_size, (part + 1) * part_size, buffer, error);
}

/// Surveys one part, its lines read by `reader` as the lines before it leave
/// it, its bytes into `buffer` where they are not in memory.
void ListingRecords::survey_part(std::size_t part, ListingLineReader reader, std::string& buffer,
                                 Survey& found) {
  found = Survey();
  found.part = part;
  const std::optional<PartText> text = read_part_text(part, buffer, found.error);
  if (!text) return;
  found.begin = text->begin;
  found.end = text->begin + text->text.size();
  survey(*text, reader, order_found_, kind_ == ListingKind::dir ? &frame_found_ : nullptr, found);
  if (reader.carries_state()) {
    found.reader_after = std::make_shared<const ListingLineReader>(std::move(reader));
  }
}

/// Surveys the listing's parts at once on as many threads as help, each read
/// from a fresh line reader, and takes what they tell in order, up to the
/// listing's end: a part whose lines before leave the reader in a state of
/// its own (a table that runs across parts) is surveyed again from there.
/// Yields the Windows 95/98 folder entry lines of those parts, each with the
/// heading it is under.
std::vector<ListingRecords::FolderEntryLine> ListingRecords::survey_parts() {
  const std::size_t part_size = std::max<std::size_t>(options_.part_size, 1);
  const std::size_t count = std::max<std::size_t>(1, (bytes_.size() + part_size - 1) / part_size);
  // What a part tells is held from its survey until it is taken, without the
  // part's bytes: many parts ahead of the one taken next, as a part is
  // surveyed in about 50 us, and a helper that sleeps until a slot is free
  // loses more (with two more than the threads, the survey of the 98 listing
  // kept 15 processors a third busy and took a third of the run).
  std::vector<Survey> surveys(std::min(count, (helping_threads() + 2) * SURVEYS_PER_THREAD));
  std::vector<FolderEntryLine> folder_entries;
  LentBuffers lent;
  // The bytes of a part surveyed again as it is taken, on the run's thread.
  std::string taken_bytes;
  // The first part first, whose first lines tell the listing's kind, and
  // whose first date tells the order that the other parts' dates are read for.
  if (!read_part_text(0, taken_bytes, error_)) {
    failed_ = true;
    return {};
  }
  kind_ = options_.kind;
  if (options_.code_page.kind != CodePage::Kind::raw) frame_found_.code_page.found_by(0);
  survey_part(0, ListingLineReader(kind_), taken_bytes, surveys[0]);
  take_first_part_order(surveys[0]);
  Part next{0, 0, {}, 0, false, nullptr};  // what the next part begins in
  work_in_order(
      count, surveys.size(),
      [&](std::size_t part, std::size_t slot) {
        if (part == 0) return;
        std::string bytes = lent.lend();  // what the part tells is copied out of them
        survey_part(part, ListingLineReader(kind_), bytes, surveys[slot]);
        lent.give_back(std::move(bytes));
      },
      [&](std::size_t part, std::size_t slot) {
        return take_survey(part, taken_bytes, surveys[slot], next, folder_entries);
      });
  return folder_entries;
}

/// Takes what a part's survey tells, in the parts' order: the part, which
/// begins in what `next` tells, and which leaves `next` as the part after it
/// begins; its Windows 95/98 folder entry lines. A part that the lines before
/// leave the reader in a state of its own for is surveyed again first. False
/// where reading it failed, or where the listing ends in it.
bool ListingRecords::take_survey(std::size_t part, std::string& buffer, Survey& found, Part& next,
                                 std::vector<FolderEntryLine>& folder_entries) {
  if (next.reader && found.error == 0) survey_part(part, *next.reader, buffer, found);
  if (found.error != 0) {
    failed_ = true;
    error_ = found.error;
    return false;
  }
  if (found.found_order) order_found_.found_by(part);
  if (found.has_volume) frame_found_.volume.found_by(part);
  if (!found.serial.empty()) frame_found_.serial.found_by(part);
  if (found.heading_code_page != 0 || found.summary_code_page != 0) {
    frame_found_.code_page.found_by(part);
  }
  next.begin = found.begin;
  next.end = std::min(found.end, found.listing_end);
  parts_.push_back(next);
  survey_.take(found);
  for (FolderEntryLine& line : found.folder_entries) {
    if (!line.under_part_heading) line.heading = next.heading;
    folder_entries.push_back(std::move(line));
  }
  if (!found.last_heading.empty()) {
    next.heading = found.last_heading;
    next.heading_at = found.last_heading_at;
  }
  next.in_folder = next.in_folder || found.opens_folder;
  next.reader = found.reader_after;
  return found.listing_end == std::string::npos;
}

/// The order that the listing's dates take where they allow both: the one
/// given, else the one that the first part's first date's separator stands
/// for; found by the first part where its own dates rule out the other.
void ListingRecords::take_first_part_order(const Survey& first) {
  order_found_.where_both_fit =
      options_.date_order ? options_.date_order
      : first.first_separator == 0
          ? std::nullopt
          : std::optional<DateOrder>(first.first_separator == '.' ? DateOrder::day_first
                                                                  : DateOrder::month_first);
  if (order_found_.where_both_fit) {
    const bool day_first = *order_found_.where_both_fit == DateOrder::day_first;
    if (!(day_first ? first.month_first_fits : first.day_first_fits)) order_found_.found_by(0);
  }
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
}

bool ListingRecords::FrameFound::found_for(const Survey& survey) const {
  return (survey.has_volume || volume.found_for(survey.part)) &&
         (!survey.serial.empty() || serial.found_for(survey.part)) &&
         (survey.heading_code_page != 0 || survey.summary_code_page != 0 ||
          code_page.found_for(survey.part));
}

/// Surveys the lines of a part, up to its end marker or its first Ctrl-Z.
/// Once the part has a heading and the listing's order of dates is found, a
/// line that begins with no blank can tell nothing more but an end marker or
/// a folder's long name: the others are passed over. So can an indented line
/// of a `dir` listing (`frame`) with no ':' or '\\', which no heading is
/// without, once its volume line, serial number and code page are found.
void ListingRecords::survey(const PartText& part, ListingLineReader& reader, DateOrderFound& order,
                            const FrameFound* frame, Survey& survey) {
  std::string_view text = part.text;
  const std::size_t ctrl_z = text.find('\x1a');
  if (ctrl_z != std::string_view::npos) {
    text = text.substr(0, ctrl_z);
    survey.listing_end = part.begin + ctrl_z;
  }
  TextLines lines(text);
  for (std::size_t at = 0; const std::optional<std::string_view> line = lines.next();
       at = lines.at()) {
    if (!survey.last_heading.empty() && (survey.found_order || order.found_for(survey.part)) &&
        !line->empty() &&
        (!is_indented(*line) ||
         (frame && !holds_colon_or_backslash(*line) && frame->found_for(survey))) &&
        !holds_kind_or_end_marker(*line)) {
      reader.pass_over(*line);
      continue;
    }
    const ListingLine read = reader.read(*line);
    if (read.kind == LineKind::end_marker) {
      survey.listing_end = part.begin + at;
      return;
    }
    survey_line(read, *line, part.begin + at, order, survey);
  }
}

void ListingRecords::survey_line(const ListingLine& line, std::string_view text, std::size_t at,
                                 DateOrderFound& order, Survey& found) {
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
      found.last_heading.assign(line.text);
      found.last_heading_at = at;
      found.opens_folder = true;
      break;
    case LineKind::serial:
      if (found.serial.empty()) found.serial.assign(line.text);
      break;
    case LineKind::summary:
      if (found.summary_code_page == 0) found.summary_code_page = summary_code_page(text);
      break;
    case LineKind::entry: {
      std::string short_name;
      const std::string_view name = raw_name(line, short_name);
      if (name != "." && name != "..") {
        found.opens_folder = true;
        if (entry_type(line) == EntryType::folder && line.dos_columns &&
            !line.named_by_short_name) {
          found.folder_entries.push_back(FolderEntryLine{
              at, found.last_heading, !found.last_heading.empty(), {}, std::string(line.name)});
          compose_short_name(line, found.folder_entries.back().short_name);
        }
      }
      if (line.date.empty() || found.found_order || order.found_for(found.part)) break;
      const DateFields& fields = line.date_fields;
      if (fields.first_digits == 4) break;
      const bool day_first = fits_order(fields, DateOrder::day_first);
      const bool month_first = fits_order(fields, DateOrder::month_first);
      if (!day_first && !month_first) break;  // no order makes it a date: warned of later
      if (found.first_separator == 0) found.first_separator = fields.separator;
      found.day_first_fits = found.day_first_fits && day_first;
      found.month_first_fits = found.month_first_fits && month_first;
      if (order.where_both_fit &&
          (*order.where_both_fit == DateOrder::day_first ? !month_first : !day_first)) {
        found.found_order = true;
      }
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
  if (order_found_.found_in < parts_.size()) {  // by a part of the listing
    date_order_ = *order_found_.where_both_fit;
  } else if (survey_.day_first_fits != survey_.month_first_fits) {
    date_order_ = survey_.day_first_fits ? DateOrder::day_first : DateOrder::month_first;
  } else if (options_.date_order) {
    date_order_ = *options_.date_order;
  } else {
    date_order_ = survey_.first_separator == '.' ? DateOrder::day_first : DateOrder::month_first;
  }
}

/// The long path of each folder whose parent's entry line gives its long
/// name, in the order of those lines: a folder's own long path takes that of
/// its parent.
void ListingRecords::find_long_paths(const std::vector<FolderEntryLine>& lines) {
  std::string short_folder, decoded_short_name, name;
  for (const FolderEntryLine& line : lines) {
    int code_page;
    decode(without_heading_suffix(line.heading, code_page), short_folder);
    decode(line.short_name, decoded_short_name);
    decode(line.name, name);
    long_paths_[joined_path(short_folder, decoded_short_name)].emplace_back(
        line.at, joined_path(long_path(short_folder, line.at), name));
  }
}

void ListingRecords::decode(std::string_view bytes, std::string& out) const {
  if (is_plain_ascii(bytes)) {  // as most names are, in every code page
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

/// The path of the folder that a heading at `at` names, in UTF-8.
std::string ListingRecords::folder_path(std::string_view heading, std::size_t at) const {
  int suffix_code_page;
  std::string short_path;
  // Decoded before its folders are told apart: a second byte of a pair may be a '\\'.
  decode(without_heading_suffix(heading, suffix_code_page), short_path);
  return long_path(short_path, at);
}

/// The path of a Windows 95/98 heading at `at`, with the long name of each
/// folder that its parent's entry line ahead of it gave; other paths as they are.
std::string ListingRecords::long_path(std::string_view short_path, std::size_t at) const {
  if (long_paths_.empty()) return std::string(short_path);
  for (std::size_t end = short_path.size(); end != 0 && end != std::string_view::npos;
       end = short_path.rfind('\\', end - 1)) {
    const auto found = long_paths_.find(short_path.substr(0, end));
    if (found == long_paths_.end()) continue;
    // The last that a line ahead of `at` gave.
    const auto& told = found->second;
    auto after = std::lower_bound(
        told.begin(), told.end(), at,
        [](const auto& long_path, std::size_t at) { return long_path.first < at; });
    if (after == told.begin()) continue;
    return std::prev(after)->second + std::string(short_path.substr(end));
  }
  return std::string(short_path);
}

Disc ListingRecords::disc() const {
  return Disc{options_.listing, label_.empty() ? std::string_view(options_.disc_name) : label_,
              label_, survey_.serial};
}

void ListingRecords::read_part(std::size_t part, RecordBatch& batch) const {
  if (kind_ != ListingKind::dir) return read_told_part(part, batch);
  PartReader(*this, batch).read(parts_[part]);
}

std::optional<Folder> ListingRecords::take(const BatchMark& mark) {
  if (kind_ != ListingKind::dir) return take_told(mark);
  taken_.files += mark.files_read;
  taken_.bytes += mark.bytes_read;
  switch (mark.kind) {
    case BatchMark::Kind::folder:
      tell_unread_table();
      taken_.path.assign(mark.text);
      taken_.files = taken_.bytes = 0;
      taken_.summary_due = !taken_.in_totals;
      return Folder{taken_.path};
    case BatchMark::Kind::summary:
      take_summary(mark);
      break;
    case BatchMark::Kind::totals:
      taken_.in_totals = true;
      break;
    case BatchMark::Kind::warning:
      options_.warn(mark.text);
      break;
    case BatchMark::Kind::unread_table:
      if (!unread_table_) unread_table_ = UnreadTable{taken_.path, 0, lines_taken_ + mark.line + 1};
      unread_table_->lines += mark.files;
      break;
    case BatchMark::Kind::nul_name:
      if (!nul_name_told_) options_.warn(nul_name_warning(lines_taken_ + mark.line + 1));
      nul_name_told_ = true;
      break;
    case BatchMark::Kind::count:  // the marks of the kinds that tell their entries whole
    case BatchMark::Kind::unread_dates:
      break;
  }
  return std::nullopt;
}

void ListingRecords::take_end(const RecordBatch& batch) {
  if (batch.read_error != 0) {
    failed_ = true;
    error_ = batch.read_error;
    return;
  }
  taken_.files += batch.files_read;
  taken_.bytes += batch.bytes_read;
  if (kind_ != ListingKind::dir) {
    told_.files += batch.files_read;
    told_.folders += batch.folders_read;
    told_.untyped += batch.untyped_read;
  }
  entries_found_ += batch.entry_lines;
  lines_taken_ += batch.lines;
  ended_ = batch.ends_listing;
  if (++batches_taken_ == parts_.size()) tell_unread_table();
}

void ListingRecords::tell_unread_table() {
  if (!unread_table_) return;
  options_.warn(
      unread_table_warning(unread_table_->folder, unread_table_->lines, unread_table_->first_line));
  unread_table_.reset();
}

void ListingRecords::take_summary(const BatchMark& summary) {
  if (!taken_.summary_due || taken_.in_totals) return;
  taken_.summary_due = false;
  if (summary.files == taken_.files && summary.bytes == taken_.bytes) return;
  options_.warn((taken_.path.empty() ? std::string("(the listing's first folder)") : taken_.path) +
                ": the listing counts " + files_and_bytes(summary.files, summary.bytes) + "; " +
                files_and_bytes(taken_.files, taken_.bytes) + " were read");
}
