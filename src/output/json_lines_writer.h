// The JSON Lines writer: one JSON object per entry and line, in UTF-8, each
// line ending in LF and parsing on its own.
#ifndef CDLISTPAGE_JSON_LINES_WRITER_H_
#define CDLISTPAGE_JSON_LINES_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "output/row_writer.h"
#include "records/record.h"

/// The JSON objects with the keys listing, disc, serial, folder, name, type,
/// size, modified, short_name and target, in that order; the size is a
/// number, and an absent value is null.
struct JsonLinesFormat {
  static constexpr std::string_view BEGIN = "";

  static void append_disc(const Disc& disc, std::string& head);
  static void append_folder(std::string_view folder, std::string& head);
  static std::size_t most_after_head(const Entry& entry);
  static char* write_after_head(const Entry& entry, char* out);
};

/// Writes the records as JSON Lines.
using JsonLinesWriter = RowWriter<JsonLinesFormat>;

#endif  // CDLISTPAGE_JSON_LINES_WRITER_H_
