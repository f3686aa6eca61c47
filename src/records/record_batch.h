// The records of one part of a listing, read on any thread and taken in the
// parts' order: the part's entries, and between them the marks of what else
// its lines tell (a folder's heading, a folder's summary, a warning).
#ifndef CDLISTPAGE_RECORDS_RECORD_BATCH_H_
#define CDLISTPAGE_RECORDS_RECORD_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

/// Text kept for as long as its batch: names decoded from the listing's bytes,
/// paths and warnings. What it keeps never moves.
class TextArena {
 public:
  /// A copy of `text` that lives until `clear`.
  std::string_view keep(std::string_view text);
  /// Drops what was kept; the first block stays, for the next batch.
  void clear();

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // of the last block
  std::size_t last_size_ = 0;
};

/// What a part's line tells besides an entry, at its place among the entries.
struct BatchMark {
  enum class Kind {
    folder,        // a folder begins, whose path is `text`
    summary,       // the folder's summary line counts `files` and `bytes`
    totals,        // the closing block begins: no summary follows
    warning,       // the listing's line was read with a fault, told by `text`; or a
                   // walk's folder `text` was not read (whole), why in `reason`
    unread_table,  // `files` lines of a table, the first `line`, that its columns cannot read
    nul_name,      // an entry's name, on `line`, holds a NUL
    count,         // a Linux tree's last line counts `folders` folders and `files` files
    unread_dates,  // an entry's date is in words that no dialect reads
  };
  Kind kind;
  std::size_t at;  // how many of the batch's entries come before it
  std::string_view text;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  /// What the entries since the mark before it count towards their folder's
  /// summary: its files (and links to files) and their bytes.
  std::uint64_t files_read = 0;
  std::uint64_t bytes_read = 0;
  /// The line that it tells of: how many lines of its part come before it.
  std::size_t line = 0;
  /// A count's folders; the folders, and in `files_read` the other entries,
  /// of the batch ahead of it, `.` and `..` left out; of those others, the
  /// ones of no type, which may be empty folders.
  std::uint64_t folders = 0;
  std::uint64_t folders_read = 0;
  std::uint64_t untyped_read = 0;
  /// A walk's warning: why its folder was not read, or not whole.
  std::string_view reason{};
};

/// The records of one part of a listing.
struct RecordBatch {
  std::string_view folder;  // the folder that the part's first entries are in
  std::vector<Entry> entries;
  std::vector<BatchMark> marks;
  std::uint64_t files_read = 0;  // as a mark's, for the entries after the last mark
  std::uint64_t bytes_read = 0;
  std::uint64_t folders_read = 0;  // of a kind that tells its entries whole, as a count's
  std::uint64_t untyped_read = 0;  // likewise
  std::size_t entry_lines = 0;     // the part's entry lines, `.` and `..` included
  std::size_t lines = 0;           // all of the part's lines
  int read_error = 0;              // the errno value where reading the part failed
  bool ends_listing = false;       // a Ctrl-Z found as the part was read ends the listing in it
  TextArena text;
  std::string bytes;  // the part's lines where they were read from a file

  void clear() {
    entries.clear();
    marks.clear();
    files_read = bytes_read = folders_read = untyped_read = 0;
    entry_lines = lines = 0;
    read_error = 0;
    ends_listing = false;
    text.clear();
  }
};

#endif  // CDLISTPAGE_RECORDS_RECORD_BATCH_H_
