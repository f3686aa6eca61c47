#include "output/csv_writer.h"

#include <charconv>
#include <cstdint>

#include "records/record_fields.h"
#include "text/record_text.h"

namespace {

/// The most that a row takes beyond its head and its name, short name and
/// target: the type, the size's 20 digits, the timestamp, commas and line end.
constexpr std::size_t MOST_FIXED_FIELDS = 6 + 20 + TIMESTAMP_SIZE + 5 + 2;

}  // namespace

void CsvFormat::append_disc(const Disc& disc, std::string& head) {
  for (std::string_view field : {disc.listing, disc.name, disc.serial}) {
    append_csv_field(field, head);
    head += ',';
  }
}

void CsvFormat::append_folder(std::string_view folder, std::string& head) {
  append_csv_field(folder, head);
  head += ',';
}

std::size_t CsvFormat::most_after_head(const Entry& entry) {
  return csv_field_room(entry.name.size()) + csv_field_room(entry.short_name.size()) +
         csv_field_room(entry.target.size()) + MOST_FIXED_FIELDS;
}

char* CsvFormat::write_after_head(const Entry& entry, char* out) {
  out = write_csv_field(entry.name, out);
  *out++ = ',';
  out = copy_text(entry_type_name(entry.type), out);
  *out++ = ',';
  if (entry.size) out = std::to_chars(out, out + 20, *entry.size).ptr;
  *out++ = ',';
  if (entry.modified) out = write_timestamp(*entry.modified, out);
  *out++ = ',';
  out = write_csv_field(entry.short_name, out);
  *out++ = ',';
  out = write_csv_field(entry.target, out);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}
