#include "records/dialect_records.h"

#include <utility>

#include "listing/line_layout.h"
#include "text/utf8_text.h"

namespace {

constexpr std::string_view UNREADABLE_DATES_WARNING =
    "the listing's dates are written with month names that are not read; its entries have no "
    "modified value";

/// True for the kinds whose names are UTF-8 where no code page is given.
bool is_linux_kind(ListingDialect dialect) {
  return dialect == ListingDialect::linux_tree || dialect == ListingDialect::ls;
}

std::string counted(std::uint64_t folders, std::uint64_t files) {
  return std::to_string(folders) + (folders == 1 ? " folder and " : " folders and ") +
         std::to_string(files) + (files == 1 ? " file" : " files");
}

}  // namespace

DialectRecords::DialectRecords(ListingDialect dialect, std::string_view text,
                               DialectRecordOptions options)
    : kind_(dialect),
      text_(text.substr(0, text.find('\x1a'))),
      options_(std::move(options)),
      dialect_(make_dialect(dialect, options_.listed_at)),
      lines_(text_) {
  if (PathDialect* paths = std::get_if<PathDialect>(&dialect_)) {
    TextLines all(text_);
    while (const std::optional<std::string_view> line = all.next()) {
      paths->note_folder(decoded(*line, line_));
    }
  }
  if (kind_ == ListingDialect::windows_tree) read_volume();
}

DialectRecords::Dialect DialectRecords::make_dialect(ListingDialect dialect,
                                                     const Timestamp& listed_at) {
  switch (dialect) {
    case ListingDialect::paths:
      return PathDialect();
    case ListingDialect::windows_tree:
      return TreeDialect();
    case ListingDialect::linux_tree:
      return LinuxTreeDialect(listed_at);
    case ListingDialect::ls:
      return LsDialect(listed_at);
    default:
      return BareDialect();
  }
}

/// The line in UTF-8, in `out` where it is not ASCII.
std::string_view DialectRecords::decoded(std::string_view line, std::string& out) const {
  if (is_ascii(line)) return line;
  out.clear();
  const CodePage utf8{CodePage::Kind::utf8, nullptr};
  if (options_.code_page.kind != CodePage::Kind::raw) {
    append_decoded(options_.code_page, line, out);
  } else if (is_linux_kind(kind_) || is_multibyte_utf8(line) ||
             (kind_ == ListingDialect::paths && (line[0] == '/' || line[0] == '.'))) {
    append_decoded(utf8, line, out);
  } else {
    append_decoded(*find_code_page("437"), line, out);
  }
  return out;
}

/// The label and serial number of a tree's heading lines, ahead of its root.
void DialectRecords::read_volume() {
  TreeDialect heading;
  TextLines lines(text_);
  std::string decoding;
  while (const std::optional<std::string_view> line = lines.next()) {
    const DialectLine read = heading.read(decoded(*line, decoding));
    if (read.kind != DialectLine::Kind::volume) {
      if (is_blank_line(*line)) continue;
      break;
    }
    if (!read.label.empty()) label_.assign(read.label);
    if (!read.serial.empty()) serial_.assign(read.serial);
  }
}

/// What the next line says, or at the end what the dialect still holds.
DialectLine DialectRecords::read_line() {
  if (!finishing_) {
    if (const std::optional<std::string_view> line = lines_.next()) {
      const std::string_view text = decoded(*line, line_);
      return std::visit([&](auto& dialect) { return dialect.read(text); }, dialect_);
    }
    finishing_ = true;
  }
  if (LinuxTreeDialect* tree = std::get_if<LinuxTreeDialect>(&dialect_)) return tree->finish();
  return DialectLine{};
}

std::optional<Record> DialectRecords::next() {
  switch (stage_) {
    case Stage::disc:
      stage_ = Stage::records;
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
  for (;;) {
    const DialectLine line = read_line();
    if (line.kind == DialectLine::Kind::nothing && finishing_) {
      stage_ = Stage::ended;
      return DiscEnd{};
    }
    if (std::optional<Record> record = take(line)) return record;
  }
}

/// The record that a line makes, if any: its entry, or the Folder ahead of it.
std::optional<Record> DialectRecords::take(const DialectLine& line) {
  if (line.kind == DialectLine::Kind::count) {
    check_count(line);
    return std::nullopt;
  }
  if (line.kind != DialectLine::Kind::entry || line.name.empty()) return std::nullopt;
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
void DialectRecords::check_count(const DialectLine& count) const {
  if (count.folders == folders_read_ && count.files == files_read_) return;
  options_.warn("the listing counts " + counted(count.folders, count.files) + "; " +
                counted(folders_read_, files_read_) + " were read");
}
