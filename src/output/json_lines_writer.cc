#include "output/json_lines_writer.h"

#include <charconv>
#include <string_view>

#include "output/record_rows.h"
#include "text/record_text.h"

namespace {

constexpr std::string_view NULL_VALUE = "null";

/// What each member of a line begins with, up to its value.
constexpr std::string_view LISTING_KEY = "{\"listing\":";
constexpr std::string_view DISC_KEY = ",\"disc\":";
constexpr std::string_view SERIAL_KEY = ",\"serial\":";
constexpr std::string_view FOLDER_KEY = ",\"folder\":";
constexpr std::string_view NAME_KEY = ",\"name\":";
constexpr std::string_view TYPE_KEY = ",\"type\":";
constexpr std::string_view SIZE_KEY = ",\"size\":";
constexpr std::string_view MODIFIED_KEY = ",\"modified\":";
constexpr std::string_view SHORT_NAME_KEY = ",\"short_name\":";
constexpr std::string_view TARGET_KEY = ",\"target\":";
constexpr std::string_view LINE_END = "}\n";

/// The most that a line takes beyond its head and its name, short name and
/// target: the other keys, the quoted type and timestamp, the size's 20
/// digits, null for the short name and target, and the line end.
constexpr std::size_t MOST_FIXED_MEMBERS =
    TYPE_KEY.size() + 8 + SIZE_KEY.size() + 20 + MODIFIED_KEY.size() + TIMESTAMP_SIZE + 2 +
    SHORT_NAME_KEY.size() + TARGET_KEY.size() + 2 * NULL_VALUE.size() + LINE_END.size();

/// Writes `text` as a string, or null where it is empty.
char* write_string_or_null(std::string_view text, char* out) {
  return text.empty() ? copy_text(NULL_VALUE, out) : write_json_string(text, out);
}

}  // namespace

JsonLinesWriter::JsonLinesWriter(PageStream& page) : page_(page) {
  write(Disc{});
}

void JsonLinesWriter::write(const Disc& disc) {
  disc_members_ = LISTING_KEY;
  append_json_string(disc.listing, disc_members_);
  disc_members_ += DISC_KEY;
  append_json_string(disc.name, disc_members_);
  disc_members_ += SERIAL_KEY;
  if (disc.serial.empty()) {
    disc_members_ += NULL_VALUE;
  } else {
    append_json_string(disc.serial, disc_members_);
  }
  write(Folder{});
}

void JsonLinesWriter::write(const Entry& entry) {
  if (!rows_) rows_ = rows(Folder{folder_});
  put_row(page_, *rows_, entry, spill_);
}

JsonLinesWriter::Rows::Rows(std::string_view disc_members, std::string_view folder)
    : head_(disc_members) {
  head_ += FOLDER_KEY;
  append_json_string(folder, head_);
  head_ += NAME_KEY;
}

std::size_t JsonLinesWriter::Rows::most(const Entry& entry) const {
  return head_.size() + json_string_room(entry.name.size()) +
         json_string_room(entry.short_name.size()) + json_string_room(entry.target.size()) +
         MOST_FIXED_MEMBERS;
}

char* JsonLinesWriter::Rows::write_row(const Entry& entry, char* out) const {
  out = copy_text(head_, out);
  out = write_json_string(entry.name, out);
  out = copy_text(TYPE_KEY, out);
  if (entry.type == EntryType::unknown) {
    out = copy_text(NULL_VALUE, out);
  } else {
    *out++ = '"';
    out = copy_text(entry_type_name(entry.type), out);
    *out++ = '"';
  }
  out = copy_text(SIZE_KEY, out);
  out = entry.size ? std::to_chars(out, out + 20, *entry.size).ptr : copy_text(NULL_VALUE, out);
  out = copy_text(MODIFIED_KEY, out);
  if (entry.modified) {
    *out++ = '"';
    out = write_timestamp(*entry.modified, out);
    *out++ = '"';
  } else {
    out = copy_text(NULL_VALUE, out);
  }
  out = copy_text(SHORT_NAME_KEY, out);
  out = write_string_or_null(entry.short_name, out);
  out = copy_text(TARGET_KEY, out);
  out = write_string_or_null(entry.target, out);
  return copy_text(LINE_END, out);
}
