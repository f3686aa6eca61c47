// The records of a saved listing read as the run reads them, through the
// pipeline (its parts read, and their rows made, on the helper threads, and
// taken in order), each record as the line that record_line makes.
#ifndef CDLISTPAGE_TESTS_RECORD_LINES_H_
#define CDLISTPAGE_TESTS_RECORD_LINES_H_

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/page_stream.h"
#include "pipeline/record_pipeline.h"
#include "record_line.h"
#include "records/listing_records.h"

/// A writer of rows whose row of an entry is its record line: it keeps the
/// lines of the records it is given, in order, and shows each record to
/// `each` as it takes it.
class RecordLineWriter {
 public:
  static constexpr EntryFields ENTRY_FIELDS = EntryFields::whole;

  /// Each entry's record line, on any thread.
  class Rows {
   public:
    std::size_t longest_row(const Entry& entry) const { return record_line(entry).size(); }
    char* write_row(const Entry& entry, char* out) const {
      const std::string line = record_line(entry);
      return std::copy(line.begin(), line.end(), out);
    }
  };

  explicit RecordLineWriter(std::function<void(const Record&)> each) : each_(std::move(each)) {}

  void begin() {}
  void write(const Disc& disc) { take(disc); }
  void write(const Folder& folder) { take(folder); }
  void write(const DiscEnd& end) { take(end); }
  void end() {}
  Rows rows(const Folder&) const { return {}; }
  /// Takes the rows that Rows made for `count` entries: each its entry's
  /// line, the last one all that is left of them.
  void write_rows(std::string_view rows, const Entry* entries, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t size = i + 1 < count ? record_line(entries[i]).size() : rows.size();
      lines_.emplace_back(rows.substr(0, size));
      rows.remove_prefix(std::min(size, rows.size()));
      if (each_) each_(entries[i]);
    }
  }

  /// The lines of the records taken so far.
  std::vector<std::string>& lines() { return lines_; }

 private:
  void take(const Record& record) {
    lines_.push_back(record_line(record));
    if (each_) each_(record);
  }

  std::function<void(const Record&)> each_;
  std::vector<std::string> lines_;
};

/// The records of `records` through the pipeline, one line each, from the
/// Disc to the DiscEnd; `each` sees every record as it is taken.
inline std::vector<std::string> record_lines(ListingRecords& records,
                                             std::function<void(const Record&)> each = nullptr) {
  PageStream page([](std::string_view) { return true; }, 64);
  RecordLineWriter writer(std::move(each));
  writer.begin();
  write_listing_parts(records, writer, page);
  writer.end();
  return std::move(writer.lines());
}

#endif  // CDLISTPAGE_TESTS_RECORD_LINES_H_
