// The CSV writer: one row per entry under a header row, as RFC 4180 has it,
// in UTF-8 with a byte-order mark (so that spreadsheets read it as UTF-8) and
// CR LF after every row.
#ifndef CDLISTPAGE_CSV_WRITER_H_
#define CDLISTPAGE_CSV_WRITER_H_

#include <string>

#include "output/index_page.h"
#include "records/record.h"

/// Writes the records as CSV rows of listing, disc, serial, folder, name,
/// type, size, modified, short_name and target; an absent value is an empty
/// field.
class CsvWriter {
 public:
  explicit CsvWriter(PageStream& page) : page_(page) { write(Disc{}); }

  /// Writes the byte-order mark and the header row.
  void begin();
  /// Starts the rows of a disc.
  void write(const Disc& disc);
  /// Starts the rows of a folder.
  void write(const Folder& folder);
  /// Writes the entry's row.
  void write(const Entry& entry);
  void write(const DiscEnd&) {}
  void end() {}

 private:
  char* write_row(const Entry& entry, char* out) const;

  PageStream& page_;
  std::string disc_fields_;  // the disc's listing, disc and serial fields, each with its comma
  std::string row_head_;     // what each row begins with: the disc's fields and the folder's
  std::string spill_;        // a row longer than the page buffer holds
};

#endif  // CDLISTPAGE_CSV_WRITER_H_
