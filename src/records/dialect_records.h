// A listing of a kind that tells each entry whole on its line read as
// records: the names of dir /b, the paths of dir /s /b and find, the trees of
// Windows and Linux, and ls -lR. Its lines are read in order through its
// kind's dialect, one record at a time, each line decoded to UTF-8 first; a
// Folder record comes wherever the folder of the entries changes.
#ifndef CDLISTPAGE_RECORDS_DIALECT_RECORDS_H_
#define CDLISTPAGE_RECORDS_DIALECT_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "listing/dialects.h"
#include "listing/line_layout.h"
#include "listing/listing_text.h"
#include "records/record.h"
#include "text/code_page.h"

/// How a listing of a dialect's kind is read as records.
struct DialectRecordOptions {
  std::string listing;    // the listing's name as given
  std::string disc_name;  // the disc's name where the listing gives no label
  /// The code page of the listing's names; raw for each kind's own: UTF-8 for
  /// the Linux kinds, and for the Windows kinds a line's own UTF-8, else 437.
  CodePage code_page;
  Timestamp listed_at{};     // when the listing was saved, for dates without a year
  bool dot_entries = false;  // `.` and `..` are records too, as the classic page lists them
  std::function<void(std::string_view warning)> warn;  // a warning about the listing
};

/// The records of one listing of such a kind.
class DialectRecords {
 public:
  /// The listing's next line, valid until the next call; nullopt at its end.
  using LineSource = std::function<std::optional<std::string_view>()>;

  /// Reads `text`, the listing held whole, up to its first Ctrl-Z, of `kind`,
  /// which is no ListingKind::dir; the text stays as it is while it is read.
  DialectRecords(ListingKind kind, std::string_view text, DialectRecordOptions options);

  /// Reads the listing line by line from `lines`, holding none of it: for
  /// every kind but ListingKind::paths, whose survey needs the lines twice.
  DialectRecords(ListingKind kind, LineSource lines, DialectRecordOptions options);

  /// Reads the listing line by line from `lines`, once `survey_lines`, the
  /// same lines from the listing's start, are surveyed: for any kind,
  /// ListingKind::paths too, holding only what the survey learns.
  DialectRecords(ListingKind kind, LineSource survey_lines, LineSource lines,
                 DialectRecordOptions options);

  /// The next record, valid until the next call; nullopt after the DiscEnd.
  std::optional<Record> next();

  /// How many entries the listing holds, `.` and `..` included, so far.
  std::size_t entries_found() const { return entries_found_; }

 private:
  std::string_view decoded(std::string_view line, std::string& out) const;
  void survey(const LineSource& lines);
  void read_volume();
  std::optional<std::string_view> next_line();
  ListingLine read_line();
  std::optional<Record> take(const ListingLine& line);
  void check_count(const ListingLine& count) const;

  ListingKind kind_;
  std::string_view text_;
  DialectRecordOptions options_;
  ListingLineReader reader_;
  TextLines lines_;                       // of the text held whole
  LineSource source_;                     // else where the lines come from
  std::optional<ListingLine> held_line_;  // read ahead of the Disc by read_volume
  bool finishing_ = false;                // the lines are read: what the dialect holds is due
  enum class Stage { disc, records, ended } stage_ = Stage::disc;
  std::string line_;  // the line being read, in UTF-8
  std::string label_, serial_;
  std::string folder_;  // the folder of the entries, as the last Folder gave it
  bool in_folder_ = false;
  std::optional<Entry> pending_;  // an entry due after the Folder given before it
  std::size_t entries_found_ = 0;
  std::uint64_t folders_read_ = 0, files_read_ = 0;
  bool warned_of_dates_ = false;
};

#endif  // CDLISTPAGE_RECORDS_DIALECT_RECORDS_H_
