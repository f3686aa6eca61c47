// The CSV writer: one row per entry under a header row, as RFC 4180 has it,
// in UTF-8 with a byte-order mark (so that spreadsheets read it as UTF-8) and
// CR LF after every row.
#ifndef CDLISTPAGE_CSV_WRITER_H_
#define CDLISTPAGE_CSV_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "output/row_writer.h"
#include "records/record.h"

/// The CSV rows of listing, disc, serial, folder, name, type, size, modified,
/// short_name and target; an absent value is an empty field.
struct CsvFormat {
  /// The byte-order mark and the header row.
  static constexpr std::string_view BEGIN =
      "\xEF\xBB\xBF"
      "listing,disc,serial,folder,name,type,size,modified,short_name,target\r\n";

  static void append_disc(const Disc& disc, std::string& head);
  static void append_folder(std::string_view folder, std::string& head);
  static std::size_t most_after_head(const Entry& entry);
  static char* write_after_head(const Entry& entry, char* out);
};

/// Writes the records as CSV rows.
using CsvWriter = RowWriter<CsvFormat>;

#endif  // CDLISTPAGE_CSV_WRITER_H_
