// The kinds of listing, the dialects that read each, and the reader of a
// listing's lines through them.
#ifndef CDLISTPAGE_LISTING_DIALECTS_H_
#define CDLISTPAGE_LISTING_DIALECTS_H_

#include <memory>
#include <string_view>
#include <vector>

#include "listing/dialect.h"
#include "listing/line_layout.h"
#include "text/code_page.h"

/// What wrote a listing, as far as reading its lines goes.
enum class ListingKind {
  dir,           // `dir` of any Windows or DOS, with PowerShell tables among its lines
  bare,          // the names of `dir /b`, never told by the lines
  paths,         // the full paths of `dir /s /b` and `find`
  windows_tree,  // Windows `tree /f`
  linux_tree,    // Linux `tree`
  ls,            // `ls -lR`
};

/// The dialects that read a listing of `kind`, in the order they are asked;
/// `listed_at`, when the listing was saved, dates an ls or tree date without
/// its year. With `fields` of names, a kind that tells its entries whole
/// gives each entry's name alone (and the type that its count needs).
std::vector<std::unique_ptr<Dialect>> dialects_for(ListingKind kind,
                                                   const Timestamp& listed_at = Timestamp{},
                                                   EntryFields fields = EntryFields::whole);

/// Reads a line outside a PowerShell table as the `dir` dialects read it,
/// its names in `code_page` (so that a second byte of a pair is never taken
/// for the "]" that ends a link's target).
ListingLine read_listing_line(std::string_view line, const CodePage& code_page = CodePage());

/// Reads a line that begins with a blank for its entry or end marker only, as
/// the `dir` dialects read it, from `words`, the line from its first word on:
/// the kind is entry, end_marker or other.
ListingLine read_indented_entry(std::string_view words, const CodePage& code_page = CodePage());

/// Reads a listing's lines in order, each by the first of its kind's
/// dialects that reads it.
class ListingLineReader {
 public:
  explicit ListingLineReader(ListingKind kind = ListingKind::dir,
                             const Timestamp& listed_at = Timestamp{},
                             EntryFields fields = EntryFields::whole)
      : dialects_(dialects_for(kind, listed_at, fields)) {}
  /// A reader that goes on from where `other` stands.
  ListingLineReader(const ListingLineReader& other);
  ListingLineReader& operator=(const ListingLineReader& other);
  ListingLineReader(ListingLineReader&&) = default;
  ListingLineReader& operator=(ListingLineReader&&) = default;

  /// Reads the listing's next line, without its line end, its names in
  /// `code_page`.
  ListingLine read(std::string_view line, const CodePage& code_page = CodePage());
  /// Reads the listing's next line as `read` does, into `line_read`, which
  /// comes empty (of a kind that tells its entries whole, as
  /// clear_told_line leaves it).
  void read_into(std::string_view line, const CodePage& code_page, ListingLine& line_read);

  /// Follows the listing through a line that is not read.
  void pass_over(std::string_view line);

  /// False where no dialect's state changes on the line, as Dialect::may_change_state.
  bool may_change_state(std::string_view line) const;

  /// Surveys a line ahead of the reading, as Dialect::survey.
  void survey(std::string_view line);

  /// What the dialects still hold at the listing's end, one line a call;
  /// nullopt once they hold nothing.
  std::optional<ListingLine> finish();

  /// True where a dialect holds a line that a later line gives.
  bool holds_line() const;

  /// Takes what `later`, a reader of the same kind, surveyed of a later part.
  void join(ListingLineReader& later);

  /// True where the next line would be read otherwise than a listing's first
  /// line is: the reader's state must go on to the part that begins there.
  bool carries_state() const;

  /// True where every dialect reads the names of later lines the same
  /// whatever lines come between, but the one before them, as
  /// Dialect::reads_names_alike.
  bool reads_names_alike() const;

 private:
  std::vector<std::unique_ptr<Dialect>> dialects_;
};

#endif  // CDLISTPAGE_LISTING_DIALECTS_H_
