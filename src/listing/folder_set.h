// The folders of a listing of full paths, held by where the listing names
// them: each folder once, as the place of a line whose folder it is, in an
// open-addressing table by the hash of its path, beside the top bits of that
// hash. The names stay in the listing: a lookup that meets a folder of its
// path's hash reads that line back and compares the folder it names byte for
// byte, so a file is never taken for a folder however the hashes fall.
//
// The folders are noted as the listing's parts name them, in order, and the
// table is made once they all are, at its size: a table that grew would need
// every hash again, which only the lines could tell.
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

  /// A folder as a part of the listing names it: the hash of its path, and a line that names it.
  struct Noted {
    std::uint64_t hash;
    std::uint64_t line_at;
  };

  explicit FolderSet(FolderOfLine folder_of_line) : folder_of_line_(std::move(folder_of_line)) {}

  /// The hash of `path` that a folder is noted and looked up by.
  static std::uint64_t hash_of(std::string_view path);

  /// Notes a folder, to be held once the set is settled; one noted more than
  /// once is held once.
  void note(const Noted& folder);

  /// Makes the table of the folders noted, each once, reading back those of
  /// one hash to tell whether they are one; no more are noted after it.
  /// False where reading one back failed.
  bool settle();

  /// True where `path` is a folder of the set, once settled; false too where
  /// reading back a line of its hash failed. On several threads at once.
  bool contains(std::string_view path) const;

  /// How many folders the set holds once settled, each once.
  std::size_t size() const { return folders_; }

 private:
  static constexpr int PLACE_BITS = 40;  // a line's place + 1: listings up to 1 TiB
  static constexpr std::uint64_t PLACES = (std::uint64_t{1} << PLACE_BITS) - 1;
  /// The folders noted in a piece: 1 MiB, which goes back to the system once freed.
  static constexpr std::size_t PIECE = 65536;

  /// The slot where the lookup of `hash` begins.
  std::size_t first_slot(std::uint64_t hash) const;
  /// True where the line that `slot` holds names the folder `path`; `failed`
  /// set where reading it back failed.
  bool names(std::uint64_t slot, std::string_view path, bool& failed) const;

  FolderOfLine folder_of_line_;
  /// The folders noted, in pieces that stay where they are as more are
  /// noted, until the table is made.
  std::vector<std::vector<Noted>> noted_;
  /// The top bits of a folder's hash above its line's place + 1; 0 for a free slot.
  std::vector<std::uint64_t> slots_;
  std::size_t folders_ = 0;
};

#endif  // CDLISTPAGE_LISTING_FOLDER_SET_H_
