/*
 * Packs text copies one after another into heap blocks, so growing the block list leaves earlier
 * views valid.
 */
#include "records/record_batch.h"

#include <algorithm>
#include <cstring>

std::string_view TextArena::keep(std::string_view text) {
  if (blocks_.empty() || last_size_ - used_ < text.size()) {
    last_size_ = std::max(BLOCK_SIZE, text.size());
    blocks_.emplace_back(new char[last_size_]);
    used_ = 0;
  }
  char* const kept = blocks_.back().get() + used_;
  if (!text.empty()) std::memcpy(kept, text.data(), text.size());
  used_ += text.size();
  return std::string_view(kept, text.size());
}

void TextArena::clear() {
  if (blocks_.size() > 1) blocks_.resize(1);
  used_ = 0;
  // The kept block has at least BLOCK_SIZE bytes, more if its first text was longer, so this bound
  // stays inside it.
  last_size_ = blocks_.empty() ? 0 : BLOCK_SIZE;
}
