#include "listing/stop_index.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char CTRL_Z = '\x1a';

std::size_t words_for(std::size_t bytes) {
  return (bytes + 63) / 64;
}

}  // namespace

StopIndex::StopIndex(std::size_t most_bytes)
    : bits_(new std::uint64_t[words_for(most_bytes) + 2]()) {}

std::size_t StopIndex::index_to_ctrl_z(const char* begin, std::size_t size) {
  begin_ = begin;
  words_ = words_for(size);
  // The blocks may read a Ctrl-Z or a line feed past the bytes, which counts for nothing.
  const bool ctrl_z_seen =
      mark_control_bytes(begin, words_, ':', CTRL_Z, '\n', bits_.get(), line_feeds_);
  line_feeds_ -= static_cast<std::size_t>(std::count(begin + size, begin + words_ * 64, '\n'));
  if (ctrl_z_seen) {
    if (const void* ctrl_z = std::memchr(begin, CTRL_Z, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - begin);
      words_ = words_for(size);
    }
  }
  size_ = size;
  // The last word's bits past the end come from whatever follows the bytes.
  if (size % 64 != 0) bits_[words_ - 1] &= (std::uint64_t{1} << (size % 64)) - 1;
  bits_[words_] = bits_[words_ + 1] = 0;
  return size;
}
