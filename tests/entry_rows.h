// Entries written to a writer as the pipeline takes them: their rows made by
// the writer's Rows of their folder, then handed to it together; and records
// handed to a writer one at a time that way.
#ifndef CDLISTPAGE_TESTS_ENTRY_ROWS_H_
#define CDLISTPAGE_TESTS_ENTRY_ROWS_H_

#include <cstddef>
#include <string>
#include <variant>

#include "output/record_rows.h"
#include "records/record.h"

/// Writes the `count` entries at `entries`, of `folder`, through `writer`.
template <typename Writer>
void write_entries(Writer& writer, const Folder& folder, const Entry* entries, std::size_t count) {
  RowBuffer rows;
  const auto folder_rows = writer.rows(folder);
  for (std::size_t i = 0; i < count; ++i) append_row(folder_rows, entries[i], rows);
  writer.write_rows(rows.text(), entries, count);
}

/// Hands records to a writer one at a time, each entry's row made by the
/// Rows of the folder before it.
template <typename Writer>
class RecordFeed {
 public:
  explicit RecordFeed(Writer& writer) : writer_(writer) {}

  void operator()(const Record& record) {
    std::visit([this](const auto& part) { write(part); }, record);
  }

 private:
  void write(const Disc& disc) {
    folder_.clear();
    writer_.write(disc);
  }
  void write(const Folder& folder) {
    folder_.assign(folder.path);
    writer_.write(folder);
  }
  void write(const Entry& entry) { write_entries(writer_, Folder{folder_}, &entry, 1); }
  void write(const DiscEnd& end) { writer_.write(end); }

  Writer& writer_;
  std::string folder_;  // the path of the folder whose entries come next
};

#endif  // CDLISTPAGE_TESTS_ENTRY_ROWS_H_
