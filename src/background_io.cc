#include "background_io.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>

namespace {

/// Starts `work` on a thread of its own; an empty thread when the system
/// refuses one, and the work is then done when asked instead.
std::thread start_thread(const std::function<void()>& work) {
  try {
    return std::thread(work);
  } catch (const std::system_error&) {
    return std::thread();
  }
}

}  // namespace

BlockRing::BlockRing(std::size_t block_size)
    : block_size_(block_size), bytes_(new char[BLOCKS * block_size]) {
  for (std::size_t i = 0; i < BLOCKS; ++i) blocks_[i] = {bytes_.get() + i * block_size, 0};
}

BlockRing::Block* BlockRing::next_to_fill() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return closed_ || filled_count_ < BLOCKS; });
  return closed_ ? nullptr : &blocks_[(first_filled_ + filled_count_) % BLOCKS];
}

void BlockRing::filled() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++filled_count_;
  }
  changed_.notify_all();
}

BlockRing::Block* BlockRing::next_to_use() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return closed_ || filled_count_ > 0; });
  return filled_count_ > 0 ? &blocks_[first_filled_] : nullptr;
}

void BlockRing::used() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first_filled_ = (first_filled_ + 1) % BLOCKS;
    --filled_count_;
  }
  changed_.notify_all();
}

void BlockRing::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

WriteBehind::WriteBehind(PageFile& file)
    : file_(file), ring_(file.is_written_aside() ? BLOCK_SIZE : 0) {
  if (ring_.block_size() > 0) writer_ = start_thread([this] { write_blocks(); });
}

WriteBehind::~WriteBehind() {
  finish();
}

void WriteBehind::write_blocks() {
  while (BlockRing::Block* const block = ring_.next_to_use()) {
    if (!failed_ && !file_.write({block->bytes, block->size})) {
      failed_ = true;
    }
    ring_.used();
  }
}

bool WriteBehind::write(std::string_view bytes) {
  if (!writer_.joinable()) return !failed_ && file_.write(bytes);
  while (!bytes.empty() && !failed_) {
    BlockRing::Block* const block = ring_.next_to_fill();
    const std::size_t count = std::min(bytes.size(), ring_.block_size());
    std::memcpy(block->bytes, bytes.data(), count);
    block->size = count;
    ring_.filled();
    bytes.remove_prefix(count);
  }
  return !failed_;
}

bool WriteBehind::finish() {
  if (writer_.joinable()) {
    ring_.close();
    writer_.join();
  }
  return !failed_;
}
