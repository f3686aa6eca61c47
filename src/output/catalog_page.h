// The catalog page writer: every disc of a run, its folders as a tree and
// their entries with sizes and dates, in one self-contained HTML5 page with a
// search field. The page's script and style are its own, allowed by their
// hashes, and no name, path or title can become markup.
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

/// Writes the catalog page as the records come: each folder's rows as its
/// entries arrive, nested in the folder that its path names as its parent
/// (the folders of a `dir /s` listing come parents first). Totals known only
/// later (a folder's, with its subfolders'; a disc's; the page's) are written
/// after what they count, and the page's style shows them beside it. Nothing
/// is held but the open folders' paths and counts.
class CatalogWriter {
 public:
  /// The rows of one folder's entries, written on any thread.
  class Rows {
   public:
    /// The most bytes that the entry's row takes.
    std::size_t most(const Entry& entry) const;
    /// Writes the entry's row to `out`; yields its end.
    char* write_row(const Entry& entry, char* out) const;
  };

  CatalogWriter(PageStream& page, std::optional<std::string> title, std::size_t disc_count);

  /// Writes the page head, the heading and the search field.
  void begin();
  void write(const Disc& disc);
  void write(const Folder& folder);
  void write(const Entry& entry);
  void write(const DiscEnd&);
  /// Writes the page's summary and closes the page.
  void end();

  /// The rows of the folder's entries: the same in every folder.
  Rows rows(const Folder&) const { return Rows(); }
  /// Writes the rows of the current folder's `count` entries, which its Rows wrote.
  void write_rows(std::string_view rows, const Entry* entries, std::size_t count);

 private:
  /// A folder whose markup is open: its path and its counts so far.
  struct OpenFolder {
    std::size_t path_end;  // its path is paths_ up to here, after its parent's
    std::size_t path_begin;
    std::uint64_t files = 0;  // its own
    std::uint64_t bytes = 0;
    std::uint64_t tree_files = 0;  // its subfolders'
    std::uint64_t tree_bytes = 0;
    bool has_subfolders = false;
  };

  std::string_view path_of(const OpenFolder& folder) const {
    return std::string_view(paths_).substr(folder.path_begin, folder.path_end - folder.path_begin);
  }
  /// Closes the table of the innermost folder where it has one.
  void end_rows();
  /// Closes the innermost folder, and adds its counts to its parent's.
  void close_folder();
  /// Opens the innermost folder's table where it is not open, and a folder
  /// for entries ahead of every folder.
  void begin_rows();
  /// Adds the entry to the innermost folder's counts.
  void count(const Entry& entry);
  void write_text(std::string_view text);

  PageStream& page_;
  std::optional<std::string> title_;
  std::size_t disc_count_;

  // The disc being written.
  std::vector<OpenFolder> open_;  // outermost first
  std::string paths_;             // the open folders' paths, one after another
  bool in_rows_ = false;          // the innermost folder's table is open
  std::string spill_;             // a row longer than the page buffer holds
  std::uint64_t disc_folders_ = 0, disc_files_ = 0, disc_bytes_ = 0;

  // The page's totals.
  std::size_t discs_written_ = 0;
  std::uint64_t page_folders_ = 0, page_files_ = 0, page_bytes_ = 0;
};

#endif  // CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_
