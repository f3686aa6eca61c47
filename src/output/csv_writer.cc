/*
 * Builds each CSV row from a ready-made head: a disc record sets the first three fields, a folder
 * record the fourth, and entries add the rest. Records must come in the order disc, folder, entry,
 * because a new disc clears the folder.
 */
#include "output/csv_writer.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "output/record_rows.h"
#include "text/record_text.h"

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view HEADER_ROW =
    "listing,disc,serial,folder,name,type,size,modified,short_name,target\r\n";

/// The most that a row takes beyond its head and its name, short name and
/// target: the type, the size's 20 digits, the timestamp, commas and line end.
constexpr std::size_t MOST_FIXED_FIELDS = 6 + 20 + TIMESTAMP_SIZE + 5 + 2;

}  // namespace

void CsvWriter::begin() {
  page_.write(BYTE_ORDER_MARK);
  page_.write(HEADER_ROW);
}

void CsvWriter::write(const Disc& disc) {
  disc_fields_.clear();
  for (std::string_view field : {disc.listing, disc.name, disc.serial}) {
    append_csv_field(field, disc_fields_);
    disc_fields_ += ',';
  }
  // Drops the cached Rows too, whose head still holds the previous disc's fields.
  write(Folder{});
}

void CsvWriter::write(const Entry& entry) {
  // The head is escaped once, at the folder's first entry, and reused until the next folder or
  // disc.
  if (!rows_) rows_ = rows(Folder{folder_});
  put_row(page_, *rows_, entry, spill_);
}

CsvWriter::Rows::Rows(std::string_view disc_fields, std::string_view folder) : head_(disc_fields) {
  append_csv_field(folder, head_);
  head_ += ',';
}

// write_row checks no bounds, so whatever it writes must be counted here.
std::size_t CsvWriter::Rows::most(const Entry& entry) const {
  return head_.size() + csv_field_room(entry.name.size()) +
         csv_field_room(entry.short_name.size()) + csv_field_room(entry.target.size()) +
         MOST_FIXED_FIELDS;
}

char* CsvWriter::Rows::write_row(const Entry& entry, char* out) const {
  out = copy_text(head_, out);
  out = write_csv_field(entry.name, out);
  *out++ = ',';
  out = copy_text(entry_type_name(entry.type), out);
  *out++ = ',';
  // An absent size leaves nothing between its commas, which keeps the later columns in place.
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
