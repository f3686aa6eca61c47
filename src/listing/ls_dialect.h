// The long listing of `ls -lR` of GNU coreutils, BSD and macOS, and busybox:
// a heading for each folder (/media/cdrom/Jazz: or ./Jazz:), its `total`
// line, then an entry a line with its mode, links, owner, group, size, date
// and name (a link's with " -> target").
#ifndef CDLISTPAGE_LISTING_LS_DIALECT_H_
#define CDLISTPAGE_LISTING_LS_DIALECT_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/dialect.h"
#include "records/record.h"

/// True for a word that is a file's mode as ls writes it: a type letter and
/// nine permissions, perhaps followed by BSD's @ or + or GNU's . or +.
bool is_file_mode(std::string_view word);

/// The type that a mode's first letter tells: d a folder, l a link, else a file.
EntryType type_of_mode(std::string_view mode);

/// True for a line that begins a long listing: a mode word, or "total" and a count.
bool begins_long_listing(std::string_view line);

/// The date that ls (and tree -D) write in English words, Mar 14  2004 or
/// Mar 14 10:30: one without its year is in the latest year that puts it no
/// later than `listed_at`, when the listing was saved. Nullopt for no such date.
std::optional<Timestamp> read_month_date(std::string_view month, std::string_view day,
                                         std::string_view year_or_time, const Timestamp& listed_at);

/// True for a word that may be a day of the month and the word after it a year
/// or a time, 14 and 2004 or 10:30: the shape of a date whose month's name no
/// dialect reads.
bool is_day_and_year_or_time(std::string_view day, std::string_view year_or_time);

/// Reads an ls -lR listing; `listed_at` is when it was saved, for the dates
/// without a year.
class LsDialect : public Dialect {
 public:
  /// With `fields` of names, each entry's name and type alone (and whether
  /// its date is in words that are not read): no folder, size or time.
  explicit LsDialect(const Timestamp& listed_at, EntryFields fields = EntryFields::whole)
      : listed_at_(listed_at), names_only_(fields == EntryFields::names) {}

  /// Reads a line in UTF-8, whatever `code_page` says.
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  /// Follows the headings through a line, its entry left unread.
  void follow(std::string_view line) override { follow_heading(line); }
  std::unique_ptr<Dialect> copy() const override { return std::make_unique<LsDialect>(*this); }
  bool carries_state() const override { return !folder_.empty() || !after_blank_; }
  /// Whether the line before was blank alone tells a heading from an entry.
  bool reads_names_alike() const override { return true; }

 private:
  /// Reads what the line says, in UTF-8, into `read`, which comes empty.
  void told_line(std::string_view line, ListingLine& read);
  /// Takes a blank line or a heading; false for any other line.
  bool follow_heading(std::string_view line);
  Timestamp listed_at_;
  bool names_only_;
  std::string folder_;                   // the path that the last heading names
  bool after_blank_ = true;              // the line before was blank, or there was none
  std::vector<std::string_view> words_;  // of the line being read
};

#endif  // CDLISTPAGE_LISTING_LS_DIALECT_H_
