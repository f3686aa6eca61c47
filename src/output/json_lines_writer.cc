#include "output/json_lines_writer.h"

#include <charconv>
#include <string_view>

#include "records/record_fields.h"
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

void JsonLinesFormat::append_disc(const Disc& disc, std::string& head) {
  head += LISTING_KEY;
  append_json_string(disc.listing, head);
  head += DISC_KEY;
  append_json_string(disc.name, head);
  head += SERIAL_KEY;
  if (disc.serial.empty()) {
    head += NULL_VALUE;
  } else {
    append_json_string(disc.serial, head);
  }
}

void JsonLinesFormat::append_folder(std::string_view folder, std::string& head) {
  head += FOLDER_KEY;
  append_json_string(folder, head);
  head += NAME_KEY;
}

std::size_t JsonLinesFormat::most_after_head(const Entry& entry) {
  return json_string_room(entry.name.size()) + json_string_room(entry.short_name.size()) +
         json_string_room(entry.target.size()) + MOST_FIXED_MEMBERS;
}

char* JsonLinesFormat::write_after_head(const Entry& entry, char* out) {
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
