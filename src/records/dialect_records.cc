#include "records/dialect_records.h"

#include <utility>

#include "listing/line_layout.h"
#include "text/utf8_text.h"

namespace {

constexpr std::string_view UNREADABLE_DATES_WARNING =
    "the listing's dates are written with month names that are not read; its entries have no "
    "modified value";

/// True for the kinds whose names are UTF-8 where no code page is given.
bool is_linux_kind(ListingKind kind) {
  return kind == ListingKind::linux_tree || kind == ListingKind::ls;
}

std::string counted(std::uint64_t folders, std::uint64_t files) {
  return std::to_string(folders) + (folders == 1 ? " folder and " : " folders and ") +
         std::to_string(files) + (files == 1 ? " file" : " files");
}

}  // namespace

DialectRecords::DialectRecords(ListingKind kind, std::string_view text,
                               DialectRecordOptions options)
    : kind_(kind),
      text_(text.substr(0, text.find('\x1a'))),
      options_(std::move(options)),
      reader_(kind, options_.listed_at),
      lines_(text_) {
  if (kind_ == ListingKind::paths) {
    TextLines all(text_);
    survey([&all] { return all.next(); });
  }
}

DialectRecords::DialectRecords(ListingKind kind, LineSource lines, DialectRecordOptions options)
    : kind_(kind),
      options_(std::move(options)),
      reader_(kind, options_.listed_at),
      lines_({}),
      source_(std::move(lines)) {}

DialectRecords::DialectRecords(ListingKind kind, LineSource survey_lines, LineSource lines,
                               DialectRecordOptions options)
    : DialectRecords(kind, std::move(lines), std::move(options)) {
  survey(survey_lines);
}

/// Surveys every line of the listing, ahead of reading any.
void DialectRecords::survey(const LineSource& lines) {
  while (const std::optional<std::string_view> line = lines()) {
    reader_.survey(decoded(*line, line_));
  }
}

std::optional<std::string_view> DialectRecords::next_line() {
  return source_ ? source_() : lines_.next();
}

/// The line in UTF-8, in `out` where it is not ASCII.
std::string_view DialectRecords::decoded(std::string_view line, std::string& out) const {
  if (is_ascii(line)) return line;
  out.clear();
  const CodePage utf8{CodePage::Kind::utf8, nullptr};
  if (options_.code_page.kind != CodePage::Kind::raw) {
    append_decoded(options_.code_page, line, out);
  } else if (is_linux_kind(kind_) || is_multibyte_utf8(line) ||
             (kind_ == ListingKind::paths && (line[0] == '/' || line[0] == '.'))) {
    append_decoded(utf8, line, out);
  } else {
    append_decoded(*find_code_page("437"), line, out);
  }
  return out;
}

/// The label and serial number of a tree's heading lines, ahead of its root;
/// the first entry after them is held for the records that follow the Disc.
void DialectRecords::read_volume() {
  for (;;) {
    const ListingLine line = read_line();
    if (line.kind == LineKind::volume) {
      label_.assign(line.text);
    } else if (line.kind == LineKind::serial) {
      serial_.assign(line.text);
    } else if (line.kind != LineKind::other || finishing_) {
      held_line_ = line;
      return;
    }
  }
}

/// What the next line says, or at the end what the dialect still holds.
ListingLine DialectRecords::read_line() {
  if (!finishing_) {
    if (const std::optional<std::string_view> line = next_line()) {
      return reader_.read(decoded(*line, line_), CodePage{CodePage::Kind::utf8, nullptr});
    }
    finishing_ = true;
  }
  return reader_.finish().value_or(ListingLine());
}

std::optional<Record> DialectRecords::next() {
  switch (stage_) {
    case Stage::disc:
      stage_ = Stage::records;
      if (kind_ == ListingKind::windows_tree) read_volume();
      return Disc{options_.listing,
                  label_.empty() ? std::string_view(options_.disc_name) : std::string_view(label_),
                  label_, serial_};
    case Stage::ended:
      return std::nullopt;
    case Stage::records:
      break;
  }
  if (pending_) {
    const Entry entry = *pending_;
    pending_.reset();
    return entry;
  }
  if (held_line_) {
    const ListingLine line = *held_line_;
    held_line_.reset();
    if (std::optional<Record> record = take(line)) return record;
  }
  for (;;) {
    const ListingLine line = read_line();
    if (line.kind == LineKind::other && finishing_) {
      stage_ = Stage::ended;
      return DiscEnd{};
    }
    if (std::optional<Record> record = take(line)) return record;
  }
}

/// The record that a line makes, if any: its entry, or the Folder ahead of it.
std::optional<Record> DialectRecords::take(const ListingLine& line) {
  if (line.kind == LineKind::count) {
    check_count(line);
    return std::nullopt;
  }
  if (line.kind != LineKind::entry || line.name.empty()) return std::nullopt;
  ++entries_found_;
  const bool dot = line.name == "." || line.name == "..";
  if (dot && !options_.dot_entries) return std::nullopt;
  if (!dot) ++(line.type == EntryType::folder ? folders_read_ : files_read_);
  if (line.dated_unreadably && !warned_of_dates_) {
    warned_of_dates_ = true;
    options_.warn(UNREADABLE_DATES_WARNING);
  }
  Entry entry;
  entry.name = line.name;
  entry.type = line.type;
  entry.size = line.size;
  entry.modified = line.modified;
  entry.target = line.target;
  if (in_folder_ && line.folder == folder_) return entry;
  in_folder_ = true;
  folder_.assign(line.folder);
  pending_ = entry;
  return Folder{folder_};
}

/// Checks the count on a Linux tree's last line against the entries read.
void DialectRecords::check_count(const ListingLine& count) const {
  if (count.folders == folders_read_ && count.files == files_read_) return;
  options_.warn("the listing counts " + counted(count.folders, count.files) + "; " +
                counted(folders_read_, files_read_) + " were read");
}
