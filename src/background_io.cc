/*
 * Blocks pass one at a time from the caller to the writing thread through pending_, under mutex_.
 * changed_ signals both ways: that a block was handed over, and that it was written. Without a
 * thread, write() calls the file directly.
 */
#include "background_io.h"

#include <system_error>

WriteBehind::WriteBehind(PageFile& file) : file_(file) {
  if (!file.is_written_aside()) return;
  try {
    writer_ = std::thread([this] { write_blocks(); });
  } catch (const std::system_error&) {
    // No thread to be had: each block is written when it is handed over.
  }
}

WriteBehind::~WriteBehind() {
  finish();
}

bool WriteBehind::write(std::string_view block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_.empty(); });
  if (failed_ || block.empty()) return !failed_;
  if (!writer_.joinable()) {
    failed_ = !file_.write(block);
    return !failed_;
  }
  pending_ = block;
  lock.unlock();
  changed_.notify_all();
  return true;
}

void WriteBehind::write_blocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // A stop alone does not end the thread: a block still pending is written first.
    if (pending_.empty()) return;
    const std::string_view block = pending_;
    // pending_ stays set during the unlocked write, so a write() called meanwhile waits.
    lock.unlock();
    const bool written = file_.write(block);
    lock.lock();
    failed_ = !written;
    pending_ = {};
    changed_.notify_all();
  }
}

bool WriteBehind::finish() {
  if (writer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}
