// The dialect of a PowerShell table (Get-ChildItem, Format-Table): a column
// header line, a line of dash groups under it that sets the columns, one
// line per entry, and a blank line after the last.
#ifndef CDLISTPAGE_LISTING_POWERSHELL_DIALECT_H_
#define CDLISTPAGE_LISTING_POWERSHELL_DIALECT_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "listing/dialect.h"
#include "listing/line_layout.h"

/// The columns of a PowerShell table, in characters of the line's text, as
/// the dash line under its column header sets them.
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

/// Reads a line of a PowerShell table: an entry (a mode word, a date, a time
/// with its markers, perhaps a length, and the name from the name column to
/// the line end, cut at its NUL, trailing blanks dropped and, for a link, its
/// " -> target" cut off), an end marker among the words ahead of the name
/// column, or nothing (other).
ListingLine read_table_line(std::string_view line, const TableColumns& columns);

/// The lines of a listing's PowerShell tables, from the column header to the
/// blank line after the table, read by the table's columns; every other line
/// is left to the next dialect. An empty line is never in a table: the lines
/// after one may be read on their own.
class PowerShellTableDialect : public Dialect {
 public:
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  void follow(std::string_view line) override { place(line); }
  bool carries_state() const override { return after_header_ || table_.has_value(); }
  std::unique_ptr<Dialect> copy() const override {
    return std::make_unique<PowerShellTableDialect>(*this);
  }

 private:
  /// Where a line stands: in a table, in the rule of one (its column header,
  /// dash line or closing blank line), or outside.
  enum class Place { table, rule, outside };

  /// Follows the listing's tables through the next line.
  Place place(std::string_view line);

  bool after_header_ = false;          // the line before was a table's column header
  std::optional<TableColumns> table_;  // the columns of the table being read
};

#endif  // CDLISTPAGE_LISTING_POWERSHELL_DIALECT_H_
