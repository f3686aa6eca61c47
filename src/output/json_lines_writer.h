// The JSON Lines writer: one JSON object per entry and line, in UTF-8, each
// line ending in LF and parsing on its own.
#ifndef CDLISTPAGE_JSON_LINES_WRITER_H_
#define CDLISTPAGE_JSON_LINES_WRITER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "output/page_stream.h"
#include "records/record.h"

/// Writes the records as JSON objects with the keys listing, disc, serial,
/// folder, name, type, size, modified, short_name and target, in that order;
/// the size is a number, and an absent value is null.
class JsonLinesWriter {
 public:
  /// The lines of one folder's entries, written on any thread.
  class Rows {
   public:
    Rows(std::string_view disc_members, std::string_view folder);
    /// The most bytes that the entry's line takes.
    std::size_t most(const Entry& entry) const;
    /// Writes the entry's line to `out`; yields its end.
    char* write_row(const Entry& entry, char* out) const;

   private:
    std::string head_;  // what each line begins with: the disc's and the folder's members
  };

  explicit JsonLinesWriter(PageStream& page);

  void begin() {}
  /// Starts the lines of a disc.
  void write(const Disc& disc);
  /// Starts the lines of a folder.
  void write(const Folder& folder) {
    folder_.assign(folder.path);
    rows_.reset();
  }
  /// Writes the entry's line.
  void write(const Entry& entry);
  void write(const DiscEnd&) {}
  void end() {}

  /// The lines of the folder's entries on the current disc.
  Rows rows(const Folder& folder) const { return Rows(disc_members_, folder.path); }
  /// Writes the lines of the current folder's `count` entries, which its Rows wrote.
  void write_rows(std::string_view rows, const Entry*, std::size_t) { page_.write(rows); }

 private:
  PageStream& page_;
  /// The disc's listing, disc and serial, from the object's opening brace.
  std::string disc_members_;
  std::string folder_;        // the current folder's path
  std::optional<Rows> rows_;  // its lines' head, once an entry needs it
  std::string spill_;         // a line longer than the page buffer holds
};

#endif  // CDLISTPAGE_JSON_LINES_WRITER_H_
