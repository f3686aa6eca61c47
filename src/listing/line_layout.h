// The layout of one listing line: what each kind of line of a saved `dir`
// says, read from its words. The records are built from these; the scanner
// reads the lines that begin with a blank through them too, so that the
// classic page and the records always agree on what an entry is.
#ifndef CDLISTPAGE_LISTING_LINE_LAYOUT_H_
#define CDLISTPAGE_LISTING_LINE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
};

/// What one line says. Its views are into the line.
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

  // A summary's counts.
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

/// Reads one line of a listing, without its line end, whose names are in
/// `code_page` (so that a second byte of a pair is never taken for the "]"
/// that ends a link's target).
ListingLine read_listing_line(std::string_view line, const CodePage& code_page = CodePage());

/// Reads a line that begins with a blank for its entry or end marker only, as
/// read_listing_line does, from `words`, the line from its first word on: the
/// kind is entry, end_marker or other.
ListingLine read_indented_entry(std::string_view words, const CodePage& code_page = CodePage());

/// The columns of a PowerShell table (Get-ChildItem), in characters of the
/// line's text, as the dash line under its column header sets them.
struct TableColumns {
  std::size_t length_end = 0;  // where the third dash group ends
  std::size_t name = 0;        // where the fourth begins
};

/// The words of a PowerShell table's column header line, the same in every
/// language.
constexpr std::string_view TABLE_HEADER_WORDS[] = {"Mode", "LastWriteTime", "Length", "Name"};

/// True for a PowerShell table's column header line: the words of
/// TABLE_HEADER_WORDS and nothing else, the first at the line's start.
bool is_table_header(std::string_view line);

/// The columns that the line of four dash groups under a table's column
/// header sets; nullopt for any other line.
std::optional<TableColumns> read_table_dashes(std::string_view line);

/// True for a line of blanks only, or an empty one: the end of a table.
bool is_blank_line(std::string_view line);

/// True for a line that begins with a blank: only such a line can be a
/// heading, a volume, serial number or summary line, or the totals' heading.
bool is_indented(std::string_view line);

/// Reads a line of a PowerShell table: an entry (a mode word, a date, a time
/// with its markers, perhaps a length, and the name from the name column to
/// the line end, trailing blanks dropped and, for a link, its
/// " -> target" cut off), an end marker among the words ahead of the name
/// column, an unread_table_row where a mode and a date begin a line that the
/// columns cannot read (its words do not fit them, or the name column cuts a
/// word), or nothing (other).
ListingLine read_table_line(std::string_view line, const TableColumns& columns);

/// The warning for `lines` lines of the table under `folder` ("" where none
/// is known) that its columns could not read, the first of them line
/// `first_line`.
std::string unread_table_warning(std::string_view folder, std::size_t lines,
                                 std::size_t first_line);

/// The warning for a listing whose names hold a NUL, which they keep as
/// U+FFFD, the first of them on line `line`.
std::string nul_name_warning(std::size_t line);

/// Reads a listing's lines in order: each as read_listing_line does, but
/// for the lines of a PowerShell table, from the dash line under its column
/// header to the blank line after it, which read_table_line reads by the
/// table's columns, as the scan reads them. An empty line is never in a
/// table: the lines after one may be read on their own.
class ListingLineReader {
 public:
  /// Reads the listing's next line, without its line end, its words outside
  /// tables in `code_page` as read_listing_line reads them.
  ListingLine read(std::string_view line, const CodePage& code_page = CodePage());

  /// Follows the listing's tables through a line that is not read.
  void pass_over(std::string_view line) { place(line); }

 private:
  /// Where a line stands: in a table, in the rule of one (its column header,
  /// dash line or closing blank line), or outside.
  enum class Place { table, rule, outside };

  /// Follows the listing's tables through the next line.
  Place place(std::string_view line);

  bool after_header_ = false;          // the line before was a table's column header
  std::optional<TableColumns> table_;  // the columns of the table being read
};

/// The value of a size or count, its group separators dropped; false where
/// `token` is none or too large.
bool read_size(std::string_view token, std::uint64_t& value);

/// The value of a token known to be a size, as read_size gives it.
bool read_size_digits(std::string_view token, std::uint64_t& value);

#endif  // CDLISTPAGE_LISTING_LINE_LAYOUT_H_
