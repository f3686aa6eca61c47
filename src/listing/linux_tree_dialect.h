// The tree of Linux `tree` (and tree -a, -s, -D, -p, --charset=ascii): the
// root's line, then an entry a line behind "├── ", "└── " and "│   " (or
// "|-- ", "`-- " and "|   "), four columns a level, each perhaps with its
// [size date] ahead of its name; the last line counts the folders and files.
#ifndef CDLISTPAGE_LISTING_LINUX_TREE_DIALECT_H_
#define CDLISTPAGE_LISTING_LINUX_TREE_DIALECT_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/dialect.h"
#include "records/record.h"

/// True for a line that begins with one of Linux tree's branches.
bool begins_linux_tree_branch(std::string_view line);

/// Reads a Linux tree. An entry is told one line late: the line after it shows
/// whether it is a folder, by standing one level deeper.
class LinuxTreeDialect : public Dialect {
 public:
  /// With `fields` of names, each entry's name and type alone (its type for
  /// the count): the folders' paths are not kept, and no entry's folder is told.
  explicit LinuxTreeDialect(const Timestamp& listed_at, EntryFields fields = EntryFields::whole)
      : listed_at_(listed_at), names_only_(fields == EntryFields::names) {}

  /// What the line tells, read in UTF-8 whatever `code_page` says; an entry
  /// is the one of the line before.
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  /// Follows the open folders through a line; what it would give or hold is
  /// left to the part of the listing that reads it.
  void follow(std::string_view line) override;
  bool holds_line() const override { return held_ || count_; }
  std::unique_ptr<Dialect> copy() const override {
    return std::make_unique<LinuxTreeDialect>(*this);
  }
  bool carries_state() const override { return open_ != 0; }

  /// What is left at the listing's end: the last entry, else the count line.
  std::optional<ListingLine> finish() override;

 private:
  /// What the line says, in UTF-8.
  ListingLine told_line(std::string_view line);
  /// An entry held until the next line tells its type.
  struct HeldEntry {
    std::size_t level = 0;
    std::string folder, name, target;
    EntryType type = EntryType::unknown;
    bool type_told = false;  // by its mode or a trailing /
    std::optional<std::uint64_t> size;
    std::optional<Timestamp> modified;
    bool dated_unreadably = false;
  };

  std::optional<std::string_view> read_branch(std::string_view line, HeldEntry& entry,
                                              std::size_t& parent, bool& counts);
  void read_bracketed(std::string_view& line, HeldEntry& entry) const;
  void open_path(std::size_t parent, std::string_view name);
  ListingLine give_held();

  Timestamp listed_at_;
  bool names_only_;
  /// The paths of the open folders, the root's first: the first `open_`.
  std::vector<std::string> paths_;
  std::size_t open_ = 0;
  std::optional<HeldEntry> held_;
  HeldEntry given_;  // what the last entry given views
  std::optional<ListingLine> count_;
};

#endif  // CDLISTPAGE_LISTING_LINUX_TREE_DIALECT_H_
