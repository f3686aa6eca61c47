// The catalog page writer: every disc of a run, its folders as a tree and
// their entries with sizes and dates, in one self-contained HTML5 page with a
// search field. The page's script and style are its own, allowed by their
// hashes, and no name, path or title can become markup.
#ifndef CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_
#define CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/index_page.h"
#include "records/record.h"

/// The catalog page's heading for `disc_count` discs where no title is given.
std::string_view default_catalog_title(std::size_t disc_count);

/// `bytes` as the page shows it: "731 B", "4.3 MB", "43.1 MB", "431 MB", in
/// steps of 1024 bytes; written to `out`, which has room for 16 bytes.
char* write_readable_size(std::uint64_t bytes, char* out);

/// `number` with a comma between groups of three digits ("4,523,008"),
/// written to `out`, which has room for 32 bytes.
char* write_grouped_number(std::uint64_t number, char* out);

/// Writes the catalog page. A disc's records are held from its Disc to its
/// DiscEnd, where its section is written: the folder tree and every total
/// are known only then. Nothing is held from one disc to the next but the
/// page's totals.
class CatalogWriter {
 public:
  CatalogWriter(PageStream& page, std::optional<std::string> title, std::size_t disc_count);

  /// Writes the page head, the heading and the search field.
  void begin();
  void write(const Disc& disc);
  void write(const Folder& folder);
  void write(const Entry& entry);
  /// Writes the disc's section.
  void write(const DiscEnd&);
  /// Writes the page's summary and closes the page.
  void end();

 private:
  /// An entry as held until its disc ends; its name and then its target are
  /// the next bytes of the held text.
  struct HeldEntry {
    std::uint64_t size;
    std::uint32_t name_size;
    std::uint32_t target_size;
    std::uint16_t year;
    std::uint8_t month;  // 0 where the entry has no modified time
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    EntryType type;
    bool has_size;
  };

  /// A folder of the disc, and its place in the disc's folder tree.
  struct HeldFolder {
    std::size_t path_begin;  // in paths_
    std::size_t path_size;
    std::size_t first_entry;
    std::size_t entry_count = 0;
    std::uint64_t files = 0;  // its own
    std::uint64_t bytes = 0;
    std::uint64_t tree_files = 0;  // its own and its subfolders'
    std::uint64_t tree_bytes = 0;
    std::size_t first_child = NONE;
    std::size_t last_child = NONE;
    std::size_t next_sibling = NONE;
    bool has_subfolders = false;
  };
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

  /// The held text of names and targets, in blocks that are never moved.
  struct TextBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
    std::size_t capacity;
  };

  void hold_text(std::string_view name, std::string_view target);
  std::string_view path_of(const HeldFolder& folder) const {
    return std::string_view(paths_).substr(folder.path_begin, folder.path_size);
  }
  /// Links each folder to its nearest listed ancestor; yields the top folders' first.
  std::size_t build_tree();
  void add_tree_totals(std::size_t first_top);
  void write_disc_head();
  void write_folder_start(const HeldFolder& folder);
  /// The entry's held text at `offset` in `block`, or in the next block;
  /// moves both past it.
  const char* next_text(const HeldEntry& entry, std::size_t& block, std::size_t& offset) const;
  /// Writes the folder's table; `block` and `offset` walk its held text.
  void write_rows(const HeldFolder& folder, std::size_t& block, std::size_t& offset);
  void write_row(const HeldEntry& entry, std::string_view name, std::string_view target);
  /// Writes a row's size and date cells and its line end to `out`; yields their end.
  static char* write_row_end(const HeldEntry& entry, char* out);
  void write_text(std::string_view text);
  void write_totals(std::uint64_t files, std::uint64_t bytes);

  PageStream& page_;
  std::optional<std::string> title_;
  std::size_t disc_count_;

  // The disc being held.
  std::string disc_text_;  // its listing, name, label and serial, one after another
  std::size_t listing_size_ = 0, name_size_ = 0, label_size_ = 0, serial_size_ = 0;
  std::string paths_;
  std::vector<HeldFolder> folders_;
  std::deque<HeldEntry> entries_;
  std::vector<TextBlock> text_;

  // The page's totals.
  std::size_t discs_written_ = 0;
  std::uint64_t page_folders_ = 0, page_files_ = 0, page_bytes_ = 0;
};

#endif  // CDLISTPAGE_OUTPUT_CATALOG_PAGE_H_
