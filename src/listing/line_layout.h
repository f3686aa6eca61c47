// What one listing line says, as the dialects (dialect.h) read it. The
// records are built from these; the scanner reads the lines that begin with a
// blank through them too, so that the classic page and the records always
// agree on what an entry is.
#ifndef CDLISTPAGE_LISTING_LINE_LAYOUT_H_
#define CDLISTPAGE_LISTING_LINE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "listing/listing_dates.h"
#include "records/record.h"
#include "text/code_page.h"

/// What a line is.
enum class LineKind {
  other,             // nothing the records take: a blank line, the free-space line, ...
  entry,             // a file or folder
  end_marker,        // a word that begins with "listed:": nothing after it is read
  heading,           // a folder's heading, " Directory of D:\COUNTRY"
  volume,            // the volume line with the disc's label
  serial,            // the line with the volume's serial number
  summary,           // a count of files and their bytes, "2 File(s)  9,347,328 bytes"
  totals,            // the heading of the closing block, "Total Files Listed:"
  unread_table_row,  // a table's line with a mode and a date that its columns cannot read
  count,             // a Linux tree's last line, "12 directories, 340 files": `folders` and `files`
};

/// What one line says. Its views are into the line, or for the kinds that tell
/// an entry's folder on its line (trees, full paths, ls -lR) into the dialect,
/// valid until its next line.
struct ListingLine {
  LineKind kind = LineKind::other;

  // An entry: its name as the classic page writes it (a link without its
  // target), or, where `named_by_short_name`, its short name. Then its columns
  // as written: the date, the time token, the markers between the time and
  // the size (AM, PM, p. m.), the size or kind, a link's target, and on a
  // Windows 95/98 or DOS line the short name's two columns.
  std::string_view name;
  bool named_by_short_name = false;
  bool table_columns = false;  // a PowerShell table's mode, date, time, length, name
  std::string_view mode;       // a table line's mode, such as d---- or -a---l
  bool nt_columns = false;     // date, time, size or kind, name (Windows NT and later)
  bool dos_columns = false;    // short name, size or kind, date, time (Windows 95/98, DOS)
  std::string_view date;
  DateFields date_fields{};  // the date's groups of digits, where `date` is not empty
  std::string_view time;
  std::string_view markers;
  bool marker_first = false;  // the marker stands ahead of the time (오후 10:30)
  std::string_view size_or_kind;
  std::string_view target;
  std::string_view short_name;       // the short name's first column; empty for none
  std::string_view short_extension;  // its second column, where `has_short_extension`
  bool has_short_extension = false;  // the line has that column (its text may be empty)

  // A heading's path with what follows it on its line (which in some
  // languages is a suffix, see listing_languages.h), a volume's label or a
  // serial number; the code page that a volume line's words tell.
  std::string_view text;
  int code_page = 0;

  // A summary's counts; a Linux tree's count of its folders and files.
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t folders = 0;

  // An entry of a kind that tells it whole, where `told` (the names of
  // dir /b, full paths, trees, ls -lR): the path of its folder, and its type,
  // size and time as read, each none where the line does not tell it.
  bool told = false;
  std::string_view folder;
  EntryType type = EntryType::unknown;
  std::optional<std::uint64_t> size;
  std::optional<Timestamp> modified;
  bool dated_unreadably = false;  // its date is in words that no dialect reads
};

/// Makes `line` what a new ListingLine is, for a reader that reads line after
/// line into one: its bytes copied from an empty line's in pieces of 64,
/// which the compiler writes as a few wide moves, where a new line is
/// cleared whole by one string instruction that costs about three times as
/// much on the processors measured (AMD EPYC).
void make_empty(ListingLine& line);

/// True for a line of blanks only, or an empty one: the end of a table.
bool is_blank_line(std::string_view line);

/// True for a line that begins with a blank: only such a line can be a
/// heading, a volume, serial number or summary line, or the totals' heading.
bool is_indented(std::string_view line);

/// The path of `name` in the folder `folder` of a Windows listing: the two
/// joined by one backslash, none after a folder that ends in one (D:\ say).
std::string joined_path(std::string_view folder, std::string_view name);

/// The warning for `lines` lines of the table under `folder` ("" where none
/// is known) that its columns could not read, the first of them line
/// `first_line`.
std::string unread_table_warning(std::string_view folder, std::size_t lines,
                                 std::size_t first_line);

/// The warning for a listing whose names hold a NUL, which they keep as
/// U+FFFD, the first of them on line `line`.
std::string nul_name_warning(std::size_t line);

/// The value of a size or count, its group separators dropped; false where
/// `token` is none or too large.
bool read_size(std::string_view token, std::uint64_t& value);

/// The value of a token known to be a size, as read_size gives it.
bool read_size_digits(std::string_view token, std::uint64_t& value);

#endif  // CDLISTPAGE_LISTING_LINE_LAYOUT_H_
