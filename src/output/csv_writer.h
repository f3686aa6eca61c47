// The CSV writer: one row per entry under a header row, as RFC 4180 has it,
// in UTF-8 with a byte-order mark (so that spreadsheets read it as UTF-8) and
// CR LF after every row.
#ifndef CDLISTPAGE_CSV_WRITER_H_
#define CDLISTPAGE_CSV_WRITER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "output/page_stream.h"
#include "records/record.h"

/// Writes the records as CSV rows of listing, disc, serial, folder, name,
/// type, size, modified, short_name and target; an absent value is an empty
/// field.
class CsvWriter {
 public:
  /// The rows of one folder's entries, written on any thread.
  class Rows {
   public:
    Rows(std::string_view disc_fields, std::string_view folder);
    /// The most bytes that the entry's row takes.
    std::size_t most(const Entry& entry) const;
    /// Writes the entry's row to `out`; yields its end.
    char* write_row(const Entry& entry, char* out) const;

   private:
    std::string head_;  // what each row begins with: the disc's fields and the folder's
  };

  explicit CsvWriter(PageStream& page) : page_(page) { write(Disc{}); }

  /// Writes the byte-order mark and the header row.
  void begin();
  /// Starts the rows of a disc.
  void write(const Disc& disc);
  /// Starts the rows of a folder.
  void write(const Folder& folder) {
    folder_.assign(folder.path);
    rows_.reset();
  }
  /// Writes the entry's row.
  void write(const Entry& entry);
  void write(const DiscEnd&) {}
  void end() {}

  /// The rows of the folder's entries on the current disc.
  Rows rows(const Folder& folder) const { return Rows(disc_fields_, folder.path); }
  /// Writes the rows of the current folder's `count` entries, which its Rows wrote.
  void write_rows(std::string_view rows, const Entry*, std::size_t) { page_.write(rows); }

 private:
  PageStream& page_;
  std::string disc_fields_;   // the disc's listing, disc and serial fields, each with its comma
  std::string folder_;        // the current folder's path
  std::optional<Rows> rows_;  // its rows, once an entry needs them
  std::string spill_;         // a row longer than the page buffer holds
};

#endif  // CDLISTPAGE_CSV_WRITER_H_
