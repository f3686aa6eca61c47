// The folders of a listing of full paths, held by where the listing names
// them: each folder once, as the top bits of the hash of its path above the
// place of a line whose folder it is, in an open-addressing table by those
// bits. The names stay in the listing: a lookup that meets a folder of its
// path's hash bits reads that line back and compares the folder it names
// byte for byte, so a file is never taken for a folder however the hashes
// fall.
#ifndef CDLISTPAGE_LISTING_FOLDER_SET_H_
#define CDLISTPAGE_LISTING_FOLDER_SET_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A set of folder paths, each held by a line of the listing that names it.
class FolderSet {
 public:
  /// Reads back into `folder` the folder that the listing's line at
  /// `line_at` names; false where it cannot be read. On several threads at once.
  using FolderOfLine = std::function<bool(std::uint64_t line_at, std::string& folder)>;

  /// Of a listing of `listing_size` bytes.
  explicit FolderSet(std::uint64_t listing_size);

  /// The hash of `path` that a folder is added and looked up by.
  static std::uint64_t hash_of(std::string_view path);

  /// Adds the folder `path`, of hash `hash`, that the line at `line_at`
  /// names, unless it is held: the lines of folders of its hash bits are read
  /// back through `folder_of_line` to tell, but for the folder added last.
  /// False where reading one back failed.
  bool add(std::string_view path, std::uint64_t hash, std::uint64_t line_at,
           const FolderOfLine& folder_of_line);

  /// True where `path` is a folder of the set, the lines of folders of its
  /// hash bits read back through `folder_of_line`; false too where that
  /// failed. On several threads at once, while nothing is added.
  bool contains(std::string_view path, const FolderOfLine& folder_of_line) const;

  /// How many folders the set holds, each once.
  std::size_t size() const { return folders_; }

 private:
  /// The slot where the lookup of a folder of hash bits `bits` begins.
  std::size_t home_slot(std::uint64_t bits) const;
  /// The slot after `slot`, the first after the last.
  std::size_t next_slot(std::size_t slot) const;
  /// True where the line that the slot value `slot` holds, read back through
  /// `folder_of_line`, names the folder `path`; `failed` set where that failed.
  bool names(std::uint64_t slot, std::string_view path, const FolderOfLine& folder_of_line,
             bool& failed) const;
  /// Doubles the table, each folder placed again by its hash bits.
  void grow();

  int place_bits_;  // the low bits of a slot: its line's place + 1
  int slot_bits_;   // the table has 2^slot_bits_ slots
  /// Hash bits above a line's place + 1; 0 for a free slot.
  std::vector<std::uint64_t> slots_;
  std::size_t folders_ = 0;
  std::string added_last_;  // the path added last, as a part's lines name a folder in a run
};

#endif  // CDLISTPAGE_LISTING_FOLDER_SET_H_
