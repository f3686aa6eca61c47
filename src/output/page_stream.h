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

  /// The buffers that write_here fills go to `sink_here` where one is given.
  explicit PageStream(PageSink sink, std::size_t buffer_size = DEFAULT_BUFFER_SIZE,
                      PageSink sink_here = nullptr);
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
      write_beyond_buffer(text, sink_);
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

  /// Writes `text` as write does, but hands each full buffer that it goes on
  /// beyond to the sink given for that, where there is one: the page written on the
  /// calling thread, for a caller that would only wait for the writes, in
  /// whole buffers, as the system writes a file quickest (where they begin
  /// at multiples of their size, as they do when no flush came before).
  void write_here(std::string_view text) {
    write_beyond_buffer(text, sink_here_ ? sink_here_ : sink_);
  }

  /// Hands the buffered text to the sink and waits until the sink is done
  /// with it; false when any write has failed.
  bool flush();

  /// True once a write to the sink has failed; later text is dropped.
  bool failed() const { return failed_; }

 private:
  /// Writes text that does not fit in what is left of the buffer, a buffer
  /// at a time, each buffer that fills handed to `sink`.
  void write_beyond_buffer(std::string_view text, const PageSink& sink);
  char* room_after_flush(std::size_t size);
  /// Hands the buffered text to `sink`, and fills the other buffer next.
  void hand_over(const PageSink& sink);

  PageSink sink_;
  PageSink sink_here_;  // where write_here's buffers go; empty for the sink
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffers_;  // two of buffer_size_ + BUFFER_SLACK bytes
  char* buffer_;                     // the one being filled
  std::size_t buffered_ = 0;
  bool failed_ = false;
};

#endif  // CDLISTPAGE_OUTPUT_PAGE_STREAM_H_
