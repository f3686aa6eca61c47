// The catalog page writer: every disc of a run, its folders as a tree and
// their entries with sizes and dates, in one self-contained HTML5 page with a
// disc index and a search field. The page's script and style are its own,
// allowed by their hashes, and no name, path or title can become markup.
#ifndef CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_
#define CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/page_stream.h"
#include "records/record.h"

/// The catalog page's heading for `disc_count` discs where no title is given.
std::string_view default_catalog_title(std::size_t disc_count);

/// `bytes` as the page shows it: "731 B", "4.3 MB", "43.1 MB", "431 MB", in
/// steps of 1024 bytes; written to `out`, which has room for 16 bytes.
char* write_readable_size(std::uint64_t bytes, char* out);

/// The most bytes that write_catalog_string writes for a text of `size` bytes.
constexpr std::size_t catalog_string_bytes(std::size_t size) {
  return 6 * size + 2;
}

/// Writes UTF-8 `text` to `out` as a JSON string that a page's data block
/// holds safely, and yields its end: " and \ escaped by a backslash; <, > and
/// & as \u003c, \u003e and \u0026, so that no text ends the block or begins
/// markup; U+2028 and U+2029 as \u2028 and \u2029; each C0 control and DEL as
/// its control picture (U+2400 to U+2421), as the page shows it; and each
/// sequence that is not valid UTF-8 as U+FFFD.
char* write_catalog_string(std::string_view text, char* out);

/// The minutes from 1970-01-01 00:00 to `time`, as the page's data holds a date.
std::int64_t minutes_since_1970(const Timestamp& time);

/// Writes the catalog page as the records come. Each disc is one data block
/// (a JSON array in a <script type="application/json">, which no browser
/// runs): the disc's names, then each folder as its depth in the folder tree
/// and its path, each entry as its name, size and time. The page's script
/// draws from it only the lines on the screen. The disc index, whose totals
/// are known only at the end, is written last as markup, and the page's
/// style shows it at the top; it is what the page shows without JavaScript.
/// Nothing is held but the open folders' paths and each disc's totals. A
/// disc of nothing (no entry, folder, label or serial number) is left out.
class CatalogWriter {
 public:
  static constexpr EntryFields ENTRY_FIELDS = EntryFields::whole;

  /// The rows of one folder's entries, written on any thread.
  class Rows {
   public:
    /// The most bytes that the entry's row takes.
    std::size_t longest_row(const Entry& entry) const;
    /// Writes the entry's row to `out`; yields its end.
    char* write_row(const Entry& entry, char* out) const;
  };

  CatalogWriter(PageStream& page, std::optional<std::string> title, std::size_t disc_count);

  /// Writes the page head, the heading and the search field.
  void begin();
  void write(const Disc& disc);
  void write(const Folder& folder);
  void write(const DiscEnd&);
  /// Writes the disc index and the page's summary, and closes the page.
  void end();

  /// The rows of the folder's entries: the same in every folder.
  Rows rows(const Folder&) const { return Rows(); }
  /// Writes the rows of the current folder's `count` entries, which its Rows wrote.
  void write_rows(std::string_view rows, const Entry* entries, std::size_t count);

  /// Whether the last disc was left out of the page: a listing in which
  /// nothing of a listing was found (no entry, volume line or heading).
  bool left_out_last_disc() const { return left_out_last_disc_; }

 private:
  /// What the disc index tells of a disc.
  struct DiscTotals {
    std::string name, serial, listing;
    bool has_label = false, is_folder = false;
    std::uint64_t folders = 0, files = 0, bytes = 0;
  };

  /// Writes the start of the disc's data, once it holds something.
  void begin_disc();
  /// Opens a folder for entries ahead of every folder where none is open.
  void begin_rows();
  /// Adds the entry to the disc's counts.
  void count(const Entry& entry);
  /// Writes `text` as write_catalog_string does, in slices of the page buffer.
  void write_string(std::string_view text);
  /// Writes `text` as HTML element text.
  void write_text(std::string_view text);
  /// Writes the disc index: every disc with its totals, and how full it is.
  void write_index();

  PageStream& page_;
  std::optional<std::string> title_;
  std::size_t disc_count_;

  // The disc being written: the ends of the open folders' paths in paths_.
  std::vector<std::size_t> open_;  // outermost first
  std::string paths_;
  bool in_disc_ = false;     // between its Disc and its DiscEnd
  bool disc_begun_ = false;  // its data begun
  std::string label_;        // its label, until its data begins
  bool left_out_last_disc_ = false;

  std::vector<DiscTotals> discs_;
};

#endif  // CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_
