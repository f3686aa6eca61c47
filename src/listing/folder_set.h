// The folders of a listing of full paths, held compactly: each folder once,
// as its parent folder's number and the bytes of its last name in an arena
// of pieces that stay where they are as it grows, found through an
// open-addressing table of numbers. Names are compared byte for byte, never
// by their hash alone, so a file is never taken for a folder. A path is split
// at the separator it is given, every name kept, empty ones too (D:\ is "D:"
// and ""), and hangs from a root of its separator, so that D:\x and D:/x are
// two folders.
#ifndef CDLISTPAGE_LISTING_FOLDER_SET_H_
#define CDLISTPAGE_LISTING_FOLDER_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A set of folder paths, each split at its separator.
class FolderSet {
 public:
  /// Adds the folder `path`, whose names `separator` parts. The folder of the
  /// last path added is remembered, as paths come folder by folder.
  void add(std::string_view path, char separator);

  /// True where `path`, parted by `separator`, was added; on several threads
  /// at once, while nothing is added.
  bool contains(std::string_view path, char separator) const;

  /// Adds every folder of `other`, a set of another part of the listing.
  void merge(const FolderSet& other);

  /// How many folders were added, each once.
  std::size_t size() const { return folders_; }
  bool empty() const { return folders_ == 0; }

 private:
  static constexpr std::uint32_t NONE = 0xffffffff;  // no folder: a root's parent, a name not held
  static constexpr std::uint32_t PIECE = 1 << 16;    // the bytes of a piece of the arena

  /// A folder or one of the folders on its path.
  struct Node {
    std::uint32_t parent;   // the node of the path before its last name, NONE for a root
    std::uint32_t name_at;  // where its last name begins: its piece * PIECE + its place in it
  };

  /// The nodes in pieces that stay where they are as more are added: the set
  /// never copies them all into room twice their size as it grows.
  class NodeList {
   public:
    const Node& operator[](std::uint32_t node) const {
      return pieces_[node / PIECE_NODES][node % PIECE_NODES];
    }
    std::size_t size() const { return size_; }
    void push_back(const Node& node) {
      if (size_ % PIECE_NODES == 0) pieces_.emplace_back().reserve(PIECE_NODES);
      pieces_.back().push_back(node);
      ++size_;
    }

   private:
    static constexpr std::size_t PIECE_NODES = 1024;
    std::vector<std::vector<Node>> pieces_;
    std::size_t size_ = 0;
  };

  /// A path, and the node it was found to be.
  struct Remembered {
    std::string path;
    char separator = 0;
    std::uint32_t node = NONE;
    bool valid = false;  // false before the first, and once a node added may change it
  };

  /// The node that `path`'s names, parted by `separator`, lead to from
  /// `node`, each found by `child_of(parent, name)`; NONE once one yields it.
  template <typename ChildOf>
  static std::uint32_t node_of_names(std::string_view path, char separator, std::uint32_t node,
                                     ChildOf child_of);
  /// The node of `path` from its separator's root, each of its folders added.
  std::uint32_t walk(std::string_view path, char separator);
  /// The root that the paths parted by `separator` hang from, added.
  std::uint32_t root(char separator);
  /// The node of `name` in `parent`, added where it is not held.
  std::uint32_t child(std::uint32_t parent, std::string_view name);
  /// The node of `name` in `parent`; NONE where it is not held.
  std::uint32_t held_child(std::uint32_t parent, std::string_view name) const;
  std::string_view name_of(std::uint32_t node) const;
  /// Where `size` bytes of a name go in the arena, a new piece made where the last lacks them.
  std::uint32_t room_for(std::size_t size);
  /// The first slot of the table from the hash of `parent` and `name`.
  std::size_t slot_of(std::uint32_t parent, std::string_view name) const;
  /// The slot that holds `name` in `parent`, else the free slot where it would go.
  std::size_t slot_for(std::uint32_t parent, std::string_view name) const;
  void grow_table();

  /// Every node's last name, one after the other in pieces of PIECE bytes, none
  /// parted; a longer name has a piece of its own.
  std::vector<std::string> arena_;
  NodeList nodes_;                    // in the order they were added: a parent before its names
  std::vector<bool> added_;           // for each node, whether it was added as a folder
  std::vector<std::uint32_t> table_;  // node numbers + 1 by the hash of parent and name, 0 free
  std::size_t folders_ = 0;
  Remembered added_into_;
};

#endif  // CDLISTPAGE_LISTING_FOLDER_SET_H_
