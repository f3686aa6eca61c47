#include "listing/folder_set.h"

#include <new>

namespace {

/// The top bits of `hash`, which a slot keeps above its line's place.
std::uint64_t hash_bits(std::uint64_t hash, int place_bits) {
  return hash >> place_bits << place_bits;
}

}  // namespace

std::uint64_t FolderSet::hash_of(std::string_view path) {
  std::uint64_t hash = std::hash<std::string_view>()(path);
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  return hash ^ (hash >> 33);
}

void FolderSet::note(const Noted& folder) {
  // A place is 40 bits: a listing that outgrows them is out of memory.
  if (folder.line_at >= PLACES) throw std::bad_alloc();
  if (noted_.empty() || noted_.back().size() == PIECE) noted_.emplace_back().reserve(PIECE);
  noted_.back().push_back(folder);
}

bool FolderSet::settle() {
  std::size_t count = 0;
  for (const std::vector<Noted>& piece : noted_) count += piece.size();
  slots_.assign(count + count / 3 + 1, 0);
  std::string path;
  bool failed = false;
  for (std::vector<Noted>& piece : noted_) {
    for (const Noted& folder : piece) {
      const std::uint64_t bits = hash_bits(folder.hash, PLACE_BITS);
      bool path_read = false;
      std::size_t slot = first_slot(folder.hash);
      for (; slots_[slot] != 0; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
        if (hash_bits(slots_[slot], PLACE_BITS) != bits) continue;
        if (!path_read && !folder_of_line_(folder.line_at, path)) return false;
        path_read = true;
        if (names(slots_[slot], path, failed)) break;  // noted before
        if (failed) return false;
      }
      if (slots_[slot] == 0) {
        slots_[slot] = bits | (folder.line_at + 1);
        ++folders_;
      }
    }
    std::vector<Noted>().swap(piece);
  }
  noted_.clear();
  return true;
}

bool FolderSet::contains(std::string_view path) const {
  if (slots_.empty()) return false;
  const std::uint64_t hash = hash_of(path);
  const std::uint64_t bits = hash_bits(hash, PLACE_BITS);
  bool failed = false;
  for (std::size_t slot = first_slot(hash); slots_[slot] != 0;
       slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
    if (hash_bits(slots_[slot], PLACE_BITS) == bits && names(slots_[slot], path, failed)) {
      return true;
    }
  }
  return false;
}

std::size_t FolderSet::first_slot(std::uint64_t hash) const {
  // The low 32 bits of the hash, scaled to the table: the top ones are kept in the slot.
  return static_cast<std::size_t>(((hash & 0xffffffffULL) * slots_.size()) >> 32);
}

bool FolderSet::names(std::uint64_t slot, std::string_view path, bool& failed) const {
  std::string folder;
  if (!folder_of_line_((slot & PLACES) - 1, folder)) {
    failed = true;
    return false;
  }
  return folder == path;
}
