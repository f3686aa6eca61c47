// Writing the page behind the scan, on a thread of its own, so that the
// system's copying of the page's bytes overlaps the scan instead of holding it
// up. Only a page written to a temporary file is written this way: any other
// (standard output, a FIFO, a terminal, a device) is written when asked, as
// what is written there must come out in order with the program's error lines.
#ifndef CDLISTPAGE_BACKGROUND_IO_H_
#define CDLISTPAGE_BACKGROUND_IO_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform.h"

/// A few blocks of bytes that one thread fills and another one uses, in turn
/// and in order.
class BlockRing {
 public:
  /// A block: its bytes, and how many of them were filled in.
  struct Block {
    char* bytes;
    std::size_t size;
  };

  static constexpr std::size_t BLOCKS = 2;

  explicit BlockRing(std::size_t block_size);

  std::size_t block_size() const { return block_size_; }

  /// The next block to fill, once it is free; nullptr once the ring is closed.
  Block* next_to_fill();
  /// Hands the block from `next_to_fill` on to the user.
  void filled();

  /// The next filled block, once there is one; nullptr once the ring is
  /// closed and no filled block is left.
  Block* next_to_use();
  /// Gives the block from `next_to_use` back to be filled again.
  void used();

  /// Ends the ring's use: no block is filled any more.
  void close();

 private:
  std::size_t block_size_;
  std::unique_ptr<char[]> bytes_;
  Block blocks_[BLOCKS];
  std::size_t first_filled_ = 0;  // the block that is used next
  std::size_t filled_count_ = 0;  // the blocks filled but not yet used
  bool closed_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

/// A page file written behind: a thread writes the page's blocks while the
/// scan goes on to the next ones.
class WriteBehind {
 public:
  static constexpr std::size_t BLOCK_SIZE = 128 * 1024;

  /// Starts writing behind when `file` is written to a temporary file on a disk.
  explicit WriteBehind(PageFile& file);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  /// Writes what is left and stops.
  ~WriteBehind();

  /// Writes all of `bytes`, perhaps later; false once a write has failed.
  bool write(std::string_view bytes);

  /// Waits until everything is written; false when a write failed, whose
  /// errno value the page file keeps.
  bool finish();

 private:
  /// What the thread does: writes blocks until the ring is closed and empty.
  void write_blocks();

  PageFile& file_;
  BlockRing ring_;
  std::atomic<bool> failed_{false};
  std::thread writer_;
};

#endif  // CDLISTPAGE_BACKGROUND_IO_H_
