// Writing the page behind the scan, on a thread of its own, so that the
// system's copying of the page's bytes overlaps the scan instead of holding it
// up. Only a page written to a temporary file is written this way: any other
// (standard output, a FIFO, a terminal, a device) is written when asked, as
// what is written there must come out in order with the program's error lines.
#ifndef CDLISTPAGE_BACKGROUND_IO_H_
#define CDLISTPAGE_BACKGROUND_IO_H_

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform.h"

/// A page file written behind: a thread writes each block of the page while
/// the scan fills the next one.
class WriteBehind {
 public:
  /// Starts writing behind when `file` is written to a temporary file.
  explicit WriteBehind(PageFile& file);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  /// Writes what is left and stops.
  ~WriteBehind();

  /// Writes `block` once the block before it is written, perhaps after
  /// returning: it stays unchanged until the next call. An empty block waits
  /// until every block is written. False once a write has failed.
  bool write(std::string_view block);

  /// Waits until every block is written and stops writing behind; false when
  /// a write failed, whose errno value the page file keeps.
  bool finish();

 private:
  /// What the thread does: writes each block handed over until it is stopped.
  void write_blocks();

  PageFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Shared with the thread, under mutex_:
  std::string_view pending_;  // the block being written, or empty
  bool stopping_ = false;     // no block follows
  bool failed_ = false;       // a write failed; nothing more is written
  std::thread writer_;
};

#endif  // CDLISTPAGE_BACKGROUND_IO_H_
