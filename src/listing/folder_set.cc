#include "listing/folder_set.h"

#include <algorithm>
#include <functional>
#include <new>

namespace {

/// Where the last name of `path` begins: after its last separator, else at 0.
std::size_t last_name_at(std::string_view path, char separator) {
  const std::size_t last = path.rfind(separator);
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

template <typename ChildOf>
std::uint32_t FolderSet::node_of_names(std::string_view path, char separator, std::uint32_t node,
                                       ChildOf child_of) {
  while (node != NONE) {
    const std::size_t end = path.find(separator);
    node = child_of(node, path.substr(0, end));
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return node;
}

void FolderSet::add(std::string_view path, char separator) {
  Remembered& last = added_into_;
  const bool after_last = last.valid && last.separator == separator;
  if (after_last && last.path == path) return;
  const std::size_t name_at = last_name_at(path, separator);
  std::uint32_t parent = NONE;
  if (name_at == 0) {
    parent = root(separator);
  } else if (after_last && last.path == path.substr(0, name_at - 1)) {
    parent = last.node;  // a folder of the folder added last
  } else {
    parent = walk(path.substr(0, name_at - 1), separator);
  }
  const std::uint32_t node = child(parent, path.substr(name_at));
  if (!added_[node]) {
    added_[node] = true;
    ++folders_;
  }
  last.path.assign(path);
  last.separator = separator;
  last.node = node;
  last.valid = true;
}

bool FolderSet::contains(std::string_view path, char separator) const {
  const std::uint32_t root = held_child(NONE, std::string_view(&separator, 1));
  const std::uint32_t node =
      root == NONE ? NONE
                   : node_of_names(path, separator, root,
                                   [this](std::uint32_t parent, std::string_view name) {
                                     return held_child(parent, name);
                                   });
  return node != NONE && added_[node];
}

void FolderSet::merge(const FolderSet& other) {
  // Its nodes in its order, each parent ahead of its names: each one's
  // number here is known once its parent's is.
  std::vector<std::uint32_t> here(other.nodes_.size());
  for (std::uint32_t node = 0; node < here.size(); ++node) {
    const std::uint32_t parent = other.nodes_[node].parent;
    here[node] = child(parent == NONE ? NONE : here[parent], other.name_of(node));
    if (other.added_[node] && !added_[here[node]]) {
      added_[here[node]] = true;
      ++folders_;
    }
  }
}

std::uint32_t FolderSet::walk(std::string_view path, char separator) {
  return node_of_names(
      path, separator, root(separator),
      [this](std::uint32_t parent, std::string_view name) { return child(parent, name); });
}

std::string_view FolderSet::name_of(std::uint32_t node) const {
  const std::uint32_t at = nodes_[node].name_at;
  const std::string& piece = arena_[at / PIECE];
  // It ends where the next name in its piece begins, else with the piece.
  const bool next_in_piece =
      node + 1 < nodes_.size() && nodes_[node + 1].name_at / PIECE == at / PIECE;
  const std::size_t end = next_in_piece ? nodes_[node + 1].name_at % PIECE : piece.size();
  return std::string_view(piece).substr(at % PIECE, end - at % PIECE);
}

std::uint32_t FolderSet::room_for(std::size_t size) {
  if (arena_.empty() || arena_.back().size() == PIECE || arena_.back().size() + size > PIECE) {
    // Places are 32 bits: an arena that outgrows them is out of memory.
    if (arena_.size() >= (std::uint64_t{1} << 32) / PIECE) throw std::bad_alloc();
    // The first piece grows as names come, as a part's set holds few; those
    // after it are whole at once.
    const bool first = arena_.empty();
    arena_.emplace_back().reserve(first ? size : std::max<std::size_t>(PIECE, size));
  }
  std::string& last = arena_.back();
  if (last.capacity() - last.size() < size) {
    last.reserve(std::min<std::size_t>(PIECE, std::max(2 * last.capacity(), last.size() + size)));
  }
  const auto piece = static_cast<std::uint32_t>(arena_.size() - 1);
  return piece * PIECE + static_cast<std::uint32_t>(arena_.back().size());
}

std::size_t FolderSet::slot_of(std::uint32_t parent, std::string_view name) const {
  std::uint64_t hash = std::hash<std::string_view>()(name) ^ (parent * 0x9e3779b97f4a7c15ULL);
  hash ^= hash >> 32;
  hash *= 0xd6e8feb86659fd93ULL;
  hash ^= hash >> 32;
  return static_cast<std::size_t>(hash) & (table_.size() - 1);
}

std::size_t FolderSet::slot_for(std::uint32_t parent, std::string_view name) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = slot_of(parent, name);
  for (; table_[slot] != 0; slot = (slot + 1) & mask) {
    const std::uint32_t node = table_[slot] - 1;
    if (nodes_[node].parent == parent && name_of(node) == name) break;
  }
  return slot;
}

std::uint32_t FolderSet::root(char separator) {
  return child(NONE, std::string_view(&separator, 1));
}

std::uint32_t FolderSet::held_child(std::uint32_t parent, std::string_view name) const {
  if (table_.empty()) return NONE;
  const std::size_t slot = slot_for(parent, name);
  return table_[slot] == 0 ? NONE : table_[slot] - 1;
}

std::uint32_t FolderSet::child(std::uint32_t parent, std::string_view name) {
  if ((nodes_.size() + 1) * 8 > table_.size() * 7) grow_table();
  const std::size_t slot = slot_for(parent, name);
  if (table_[slot] != 0) return table_[slot] - 1;
  // Numbers are 32 bits: a set that outgrows them is out of memory.
  if (nodes_.size() >= NONE - 1) throw std::bad_alloc();
  const auto node = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({parent, room_for(name.size())});
  added_.push_back(false);
  arena_.back().append(name);
  table_[slot] = node + 1;
  return node;
}

void FolderSet::grow_table() {
  std::vector<std::uint32_t> old;
  old.swap(table_);
  table_.assign(old.empty() ? 16 : old.size() * 2, 0);
  const std::size_t mask = table_.size() - 1;
  for (std::uint32_t node = 0; node < nodes_.size(); ++node) {
    std::size_t slot = slot_of(nodes_[node].parent, name_of(node));
    while (table_[slot] != 0) slot = (slot + 1) & mask;
    table_[slot] = node + 1;
  }
}
