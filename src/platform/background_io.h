// Reading the listing ahead of the scan and writing the page behind it, each
// on a thread of its own, so that the system's copying of their bytes overlaps
// the scan instead of holding it up. Only a listing that is a file on a disk
// is read ahead: any other (standard input, a FIFO, a terminal, a device) is
// read when asked, as a read there may wait for ever. Only a page written to a
// temporary file is written behind: any other (standard output, a FIFO, a
// terminal, a device) is written when asked, as what is written there must
// come out in order with the program's error lines. Where the program may run
// on one processor only, both are done when asked: a thread of their own
// would only take turns with the scan there, each turn a switch between them.
#ifndef CDLISTPAGE_BACKGROUND_IO_H_
#define CDLISTPAGE_BACKGROUND_IO_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform.h"

/// A listing file read ahead: a thread reads the scan's next chunk while the
/// scan works on the one before it.
class ReadAhead {
 public:
  /// How a chunk is read from the file: as File::read reads, or into text
  /// made of the file's bytes (a UTF-16 listing's, decoded).
  using FileRead = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

  /// Starts reading ahead when `file` is a file on a disk, by `read_file`
  /// where it is given.
  explicit ReadAhead(File& file, FileRead read_file = nullptr);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  /// Stops reading ahead.
  ~ReadAhead();

  /// Work to do on the bytes read ahead into a buffer, on the reading thread.
  using ReadWork = std::function<void(char* buffer, std::size_t size)>;

  /// Reads as a listing source does: fills `buffer`, where it was read into
  /// ahead already or else at once, then starts reading into `next`, followed
  /// there by `prepare` on what it read. Returns as File::read does; a read
  /// error's errno value the file keeps.
  std::ptrdiff_t read(char* buffer, std::size_t size, char* next, const ReadWork& prepare);

 private:
  /// What the thread does: each read asked for, until it is stopped.
  void read_ahead();

  FileRead read_file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Shared with the thread, under mutex_:
  char* ahead_ = nullptr;              // the buffer read into ahead, or null
  std::size_t ahead_size_ = 0;         // the most that is read into it
  const ReadWork* prepare_ = nullptr;  // what is done with what is read into it
  std::ptrdiff_t ahead_result_ = 0;
  bool ahead_done_ = false;  // the read into ahead_ is complete, with ahead_result_
  bool stopping_ = false;
  std::thread reader_;
};

/// A page file written behind: a thread writes each hand-over of the page's
/// blocks, in as few writes as the system allows, while the scan fills the
/// next one.
class WriteBehind {
 public:
  /// Starts writing behind when `file` is written to a temporary file.
  explicit WriteBehind(PageFile& file);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  /// Writes what is left and stops.
  ~WriteBehind();

  /// Writes `blocks`, in order, once the blocks before them are written,
  /// perhaps after returning: they stay unchanged until the next call. No
  /// blocks wait until every block is written. False once a write has failed.
  bool write(const std::vector<std::string_view>& blocks);

  /// Writes `block` on the calling thread once the block before it is
  /// written: for a caller that would only wait for the write, where a hand
  /// over to the thread costs it two wake-ups. False once a write has failed.
  bool write_here(std::string_view block);

  /// Waits until every block is written and stops writing behind; false when
  /// a write failed, whose errno value the page file keeps.
  bool finish();

 private:
  /// What the thread does: writes each hand-over of blocks until it is stopped.
  void write_blocks();

  PageFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Shared with the thread, under mutex_:
  const std::vector<std::string_view>* pending_ = nullptr;  // the blocks being written, or null
  bool stopping_ = false;                                   // no block follows
  bool failed_ = false;  // a write failed; nothing more is written
  std::thread writer_;
};

#endif  // CDLISTPAGE_BACKGROUND_IO_H_
