// The writer of one row per entry, the same for every row format (CSV, JSON
// Lines): each row is the disc's and the folder's fields, written once per
// folder as the row's head, then the entry's own, in the format's escaping.
#ifndef CDLISTPAGE_OUTPUT_ROW_WRITER_H_
#define CDLISTPAGE_OUTPUT_ROW_WRITER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "output/page_stream.h"
#include "output/record_rows.h"
#include "records/record.h"
#include "text/record_text.h"

/// Writes the records as rows of `Format`, which has BEGIN, what comes before
/// the first row; `append_disc(disc, head)` and `append_folder(path, head)`,
/// which add their fields to a row's head; and `most_after_head(entry)` and
/// `write_after_head(entry, out)`, the most bytes of an entry's own fields
/// and their writing, which yields their end.
template <typename Format>
class RowWriter {
 public:
  static constexpr EntryFields ENTRY_FIELDS = EntryFields::whole;

  /// The rows of one folder's entries, written on any thread.
  class Rows {
   public:
    Rows(std::string_view disc_head, std::string_view folder) : head_(disc_head) {
      Format::append_folder(folder, head_);
    }
    /// The most bytes that the entry's row takes.
    std::size_t longest_row(const Entry& entry) const {
      return head_.size() + Format::most_after_head(entry);
    }
    /// Writes the entry's row to `out`; yields its end.
    char* write_row(const Entry& entry, char* out) const {
      return Format::write_after_head(entry, copy_text(head_, out));
    }

   private:
    std::string head_;  // what each row begins with: the disc's fields and the folder's
  };

  explicit RowWriter(PageStream& page) : page_(page) { write(Disc{}); }

  /// Writes what comes before the first row.
  void begin() { page_.write(Format::BEGIN); }
  /// Starts the rows of a disc.
  void write(const Disc& disc) {
    disc_head_.clear();
    Format::append_disc(disc, disc_head_);
  }
  /// A folder's rows come from rows(folder), on any thread.
  void write(const Folder&) {}
  void write(const DiscEnd&) {}
  void end() {}

  /// The rows of the folder's entries on the current disc.
  Rows rows(const Folder& folder) const { return Rows(disc_head_, folder.path); }
  /// Writes the rows of the current folder's `count` entries, which its Rows wrote.
  void write_rows(std::string_view rows, const Entry*, std::size_t) { page_.write_kept(rows); }

 private:
  PageStream& page_;
  std::string disc_head_;  // the disc's fields, from the row's start
};

#endif  // CDLISTPAGE_OUTPUT_ROW_WRITER_H_
