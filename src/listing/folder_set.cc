#include "listing/folder_set.h"

#include <new>

namespace {

constexpr int FIRST_SLOT_BITS = 4;

/// How many bits the places of a listing of `size` bytes take, plus one.
int place_bits_of(std::uint64_t size) {
  int bits = 1;
  while (bits < 63 && (size >> bits) != 0) ++bits;
  return bits;
}

}  // namespace

FolderSet::FolderSet(std::uint64_t listing_size)
    : place_bits_(place_bits_of(listing_size)),
      slot_bits_(FIRST_SLOT_BITS),
      slots_(std::size_t{1} << FIRST_SLOT_BITS, 0) {}

std::uint64_t FolderSet::hash_of(std::string_view path) {
  std::uint64_t hash = std::hash<std::string_view>()(path);
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ULL;
  return hash ^ (hash >> 33);
}

bool FolderSet::add(std::string_view path, std::uint64_t hash, std::uint64_t line_at,
                    const FolderOfLine& folder_of_line) {
  if (folders_ != 0 && path == added_last_) return true;
  added_last_.assign(path);
  // Past 4 in 5 slots held, a lookup of a path not held goes far.
  if ((folders_ + 1) * 5 > slots_.size() * 4) grow();
  const std::uint64_t bits = hash >> place_bits_ << place_bits_;
  std::size_t slot = home_slot(bits);
  bool failed = false;
  for (; slots_[slot] != 0; slot = next_slot(slot)) {
    if (slots_[slot] >> place_bits_ << place_bits_ != bits) continue;
    if (names(slots_[slot], path, folder_of_line, failed)) return true;
    if (failed) return false;
  }
  slots_[slot] = bits | (line_at + 1);
  ++folders_;
  return true;
}

bool FolderSet::contains(std::string_view path, const FolderOfLine& folder_of_line) const {
  const std::uint64_t bits = hash_of(path) >> place_bits_ << place_bits_;
  bool failed = false;
  for (std::size_t slot = home_slot(bits); slots_[slot] != 0; slot = next_slot(slot)) {
    if (slots_[slot] >> place_bits_ << place_bits_ == bits &&
        names(slots_[slot], path, folder_of_line, failed)) {
      return true;
    }
  }
  return false;
}

std::size_t FolderSet::home_slot(std::uint64_t bits) const {
  // The top bits of the hash, which the slot keeps, so that the table grows
  // without the paths.
  return static_cast<std::size_t>(bits >> (64 - slot_bits_));
}

std::size_t FolderSet::next_slot(std::size_t slot) const {
  return (slot + 1) & (slots_.size() - 1);
}

bool FolderSet::names(std::uint64_t slot, std::string_view path, const FolderOfLine& folder_of_line,
                      bool& failed) const {
  std::string folder;
  const std::uint64_t place = slot & ((std::uint64_t{1} << place_bits_) - 1);
  if (!folder_of_line(place - 1, folder)) {
    failed = true;
    return false;
  }
  return folder == path;
}

void FolderSet::grow() {
  // The slot's hash bits must place it: a table that outgrows them is out of memory.
  if (slot_bits_ + 1 > 64 - place_bits_) throw std::bad_alloc();
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  ++slot_bits_;
  for (const std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t free = home_slot(slot);
    while (slots_[free] != 0) free = next_slot(free);
    slots_[free] = slot;
  }
}
