// A listing of one of the dialects' kinds read as records: the names of
// dir /b, the paths of dir /s /b and find, the trees of Windows and Linux, and
// ls -lR. Its lines are read in order, one record at a time, each line in
// UTF-8 for its dialect; a Folder record comes wherever the folder of the
// entries changes.
#ifndef CDLISTPAGE_RECORDS_DIALECT_RECORDS_H_
#define CDLISTPAGE_RECORDS_DIALECT_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "listing/bare_dialect.h"
#include "listing/linux_tree_dialect.h"
#include "listing/listing_kind.h"
#include "listing/listing_text.h"
#include "listing/ls_dialect.h"
#include "listing/path_dialect.h"
#include "listing/tree_dialect.h"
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

/// The records of one listing of a dialect's kind.
class DialectRecords {
 public:
  /// Reads `text`, the listing up to its first Ctrl-Z, in `dialect`, which is
  /// none of ListingDialect::dir; the text stays as it is while it is read.
  DialectRecords(ListingDialect dialect, std::string_view text, DialectRecordOptions options);

  /// The next record, valid until the next call; nullopt after the DiscEnd.
  std::optional<Record> next();

  /// How many entries the listing holds, `.` and `..` included, so far.
  std::size_t entries_found() const { return entries_found_; }

 private:
  using Dialect = std::variant<BareDialect, PathDialect, TreeDialect, LinuxTreeDialect, LsDialect>;

  static Dialect make_dialect(ListingDialect dialect, const Timestamp& listed_at);
  std::string_view decoded(std::string_view line, std::string& out) const;
  void read_volume();
  DialectLine read_line();
  std::optional<Record> take(const DialectLine& line);
  void check_count(const DialectLine& count) const;

  ListingDialect kind_;
  std::string_view text_;
  DialectRecordOptions options_;
  Dialect dialect_;
  TextLines lines_;
  bool finishing_ = false;  // the lines are read: what the dialect holds is due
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
