// A dialect: one kind of listing line, read into what the line says.
//
// A listing is read line by line through the dialects that its kind picks
// (`dialects_for` in dialects.h), in their order: the first whose `read`
// yields true has the line; one that yields false leaves it to the next. What a dialect carries
// from line to line (a PowerShell table's columns) is its own, and goes on through `follow` where a
// line is passed over unread; a part of the listing that begins where a dialect carries something
// begins with a `copy` of it.
//
// To add a kind of listing:
// 1. write `src/listing/<kind>_dialect.h/.cc`: a class derived from Dialect
//    whose `read` turns each line it knows into a ListingLine (an entry with
//    its name, type, size, date and time, target; a heading; a volume or
//    serial line; a summary; the end marker), the words of its lines read
//    through LineWords (line_words.h) and its dates, times and sizes through
//    the token tests of listing_tokens.h, not rules of its own;
// 2. name the kind in ListingKind, tell it by the listing's first lines in
//    `kind_by_first_lines` (listing_kind.cc), and give its dialects in `dialects_for`
//    (dialects.cc): a kind that never mixes with the others has its own
//    dialect alone;
// 3. add the dialect's file to the core library in CMakeLists.txt, and a test
//    beside it, `tests/<kind>_dialect_test.cc`, of the lines it reads.
#ifndef CDLISTPAGE_LISTING_DIALECT_H_
#define CDLISTPAGE_LISTING_DIALECT_H_

#include <memory>
#include <string_view>

#include "listing/line_layout.h"
#include "text/code_page.h"

/// One kind of listing line, with what it carries from line to line.
class Dialect {
 public:
  virtual ~Dialect() = default;

  /// Reads the listing's next line, without its line end, its names in
  /// `code_page`, into `read`, which comes empty: what the line says. False
  /// where it is no line of this dialect and the next one reads it.
  virtual bool read(std::string_view line, const CodePage& code_page, ListingLine& read) = 0;

  /// Follows the listing through a line that is passed over unread, as `read`
  /// would; a dialect that carries nothing has nothing to do.
  virtual void follow(std::string_view /*line*/) {}

  /// False for a line that `follow` leaves what the dialect carries as it is
  /// once it carries state (`carries_state`): such lines, picked out on any
  /// thread, need not be followed in order.
  virtual bool may_change_state(std::string_view /*line*/) const { return true; }

  /// What the dialect still holds at the listing's end: a Linux tree's last
  /// entry, whose type the line after it would have told; nullopt for nothing.
  virtual std::optional<ListingLine> finish() { return std::nullopt; }

  /// True where the dialect holds a line that a later line gives, or else
  /// `finish`: a part of the listing that ends there reads on until it is given.
  virtual bool holds_line() const { return false; }

  /// True where what the dialect carries from the lines before would read
  /// the next line otherwise than it reads the listing's first line: a part
  /// of the listing that begins there must begin with a copy of it.
  virtual bool carries_state() const { return false; }

  /// True where the names of the lines after it are read the same whatever
  /// lines come between, once the dialect has followed the one line just
  /// before them: of the names only, a part of the listing that begins later
  /// follows that line alone, not every line before it.
  virtual bool reads_names_alike() const { return false; }

  /// A copy of the dialect with what it carries.
  virtual std::unique_ptr<Dialect> copy() const = 0;
};

#endif  // CDLISTPAGE_LISTING_DIALECT_H_
