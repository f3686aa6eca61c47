// The output that every writer writes into: the page, or the records' rows,
// on their way to the page file in large blocks.
#ifndef CDLISTPAGE_OUTPUT_PAGE_STREAM_H_
#define CDLISTPAGE_OUTPUT_PAGE_STREAM_H_

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

/// Where the page's bytes go: writes one block and returns false when it
/// could not. The sink may go on reading a block after it returns, until it
/// is called again; an empty block asks it to be done with every block.
using PageSink = std::function<bool(std::string_view block)>;

/// The page on its way to the page file. Text gathers in one of two large
/// buffers, which goes to the sink whenever it fills while the other one takes
/// its place; once the sink has failed, text is dropped.
class PageStream {
 public:
  static constexpr std::size_t DEFAULT_BUFFER_SIZE = 256 * 1024;

  /// Blocks handed by write_block go to `block_sink` where one is given.
  explicit PageStream(PageSink sink, std::size_t buffer_size = DEFAULT_BUFFER_SIZE,
                      PageSink block_sink = nullptr);
  PageStream(const PageStream&) = delete;
  PageStream& operator=(const PageStream&) = delete;
  /// Makes the sink be done with the buffers before they go.
  ~PageStream();

  /// Writes `text`; inline, as the page is written a few bytes at a time.
  void write(std::string_view text) {
    if (!text.empty() && text.size() <= buffer_size_ - buffered_) {
      std::memcpy(buffer_ + buffered_, text.data(), text.size());
      buffered_ += text.size();
    } else {
      write_beyond_buffer(text);
    }
  }

  /// Room for `size` more bytes at the end of the buffer, and for
  /// BUFFER_SLACK bytes beyond them that may be overwritten; the buffer is
  /// flushed first where it has less. nullptr once the sink has failed, or
  /// when `size` is more than the buffer holds. `commit` then adds what was
  /// written there.
  char* reserve(std::size_t size) {
    if (size <= buffer_size_ - buffered_ && !failed_) return buffer_ + buffered_;
    return room_after_flush(size);
  }
  void commit(std::size_t size) { buffered_ += size; }
  static constexpr std::size_t BUFFER_SLACK = 16;

  /// Hands the buffered text to the sink, then `block`, a text gathered
  /// elsewhere, as a block of its own rather than a copy, to the block sink
  /// where there is one, else to the sink, which may go on reading it until
  /// it is called again. False, with `block` not handed, once either has
  /// failed.
  bool write_block(std::string_view block);

  /// Hands the buffered text to the sink and waits until the sink is done
  /// with it; false when any write has failed.
  bool flush();

  /// True once a write to the sink has failed; later text is dropped.
  bool failed() const { return failed_; }

 private:
  void write_beyond_buffer(std::string_view text);
  char* room_after_flush(std::size_t size);
  /// Hands the buffered text to the sink, and fills the other buffer next.
  void hand_over();

  PageSink sink_;
  PageSink block_sink_;  // where write_block's blocks go; empty for the sink
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffers_;  // two of buffer_size_ + BUFFER_SLACK bytes
  char* buffer_;                     // the one being filled
  std::size_t buffered_ = 0;
  bool failed_ = false;
};

#endif  // CDLISTPAGE_OUTPUT_PAGE_STREAM_H_
