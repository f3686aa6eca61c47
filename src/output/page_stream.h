// The output that every writer writes into: the page, or the records' rows,
// on their way to the page file in large blocks.
#ifndef CDLISTPAGE_OUTPUT_PAGE_STREAM_H_
#define CDLISTPAGE_OUTPUT_PAGE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

/// Where the page's bytes go: writes one block and returns false when it
/// could not. The sink may go on reading a block after it returns, until it
/// is called again; an empty block asks it to be done with every block.
using PageSink = std::function<bool(std::string_view block)>;

/// Blocks of the page, in order, that a PageBlocksSink takes at once.
using PageBlocks = std::vector<std::string_view>;

/// Where the page's bytes go, several blocks at a time: as a PageSink, but
/// it may go on reading every block of one call until it is called again;
/// no blocks ask it to be done with every block.
using PageBlocksSink = std::function<bool(const PageBlocks& blocks)>;

/// The page on its way to the page file. Text gathers in one of two large
/// buffers, and with it the blocks kept elsewhere that are handed as they
/// are (`write_kept`); they go to the sink whenever a buffer's worth is
/// gathered or the buffer fills, while the other buffer takes its place; once
/// the sink has failed, text is dropped.
class PageStream {
 public:
  static constexpr std::size_t DEFAULT_BUFFER_SIZE = 256 * 1024;

  /// To a sink of one block at a time: the blocks of a hand-over go to it one
  /// after another. The buffers that write_here fills go to `sink_here`
  /// where one is given.
  explicit PageStream(PageSink sink, std::size_t buffer_size = DEFAULT_BUFFER_SIZE,
                      PageSink sink_here = nullptr);
  /// To a sink of several blocks at a time.
  explicit PageStream(PageBlocksSink sink, std::size_t buffer_size = DEFAULT_BUFFER_SIZE,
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
      write_beyond_buffer(text, false);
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
  /// The most blocks of one hand-over, room for which is set aside at once,
  /// so that no hand-over needs memory.
  static constexpr std::size_t MOST_BLOCKS = 4096;

  /// Writes `text` as write does, but hands each full buffer that it goes on
  /// beyond to the sink given for that, where there is one: the page written
  /// on the calling thread, for a caller that would only wait for the writes,
  /// in whole buffers, as the system writes a file quickest (where they begin
  /// at multiples of their size, as they do when no flush came before).
  void write_here(std::string_view text) { write_beyond_buffer(text, true); }

  /// Hands the buffered text to the sink and waits until the sink is done
  /// with it; false when any write has failed.
  bool flush();

  /// Adds `block`, a text gathered elsewhere, to the page as it is rather
  /// than a copy, while the page keeps blocks (`keep_blocks`); else copies
  /// it. A kept block stays unchanged until `is_done_with(kept_until())`, with
  /// the number that `kept_until()` yields after the block was added.
  void write_kept(std::string_view block) {
    if (keeps_blocks_ && !failed_) {
      keep(block);
    } else {
      write(block);
    }
  }
  /// Makes `write_kept` keep its blocks, or copy them.
  void keep_blocks(bool keep) { keeps_blocks_ = keep; }

  /// The hand-over that takes the blocks kept so far.
  std::uint64_t kept_until() const { return handovers_ + 1; }
  /// The sink is done with the blocks kept up to the hand-over `kept`.
  bool is_done_with(std::uint64_t kept) const { return failed_ || handovers_ > kept; }

  /// True once a write to the sink has failed; later text is dropped.
  bool failed() const { return failed_; }

 private:
  /// Writes text that does not fit in what is left of the buffer, a buffer
  /// at a time, each buffer that fills handed over, `here` as write_here does.
  void write_beyond_buffer(std::string_view text, bool here);
  char* room_after_flush(std::size_t size);
  /// Hands what is gathered to the sink, or `here` to the sink for
  /// write_here where there is one, and fills the other buffer next.
  void hand_over(bool here = false);
  /// Gathers the buffered text not yet gathered.
  void gather_buffered();
  /// Gathers `block`, joined to the block before it where it follows it.
  void gather(std::string_view block);
  /// Gathers `block` as it is, and hands over a buffer's worth.
  void keep(std::string_view block);
  /// Hands over what is gathered where a hand-over holds nearly MOST_BLOCKS.
  void make_room_for_blocks();

  PageBlocksSink sink_;
  PageSink sink_here_;  // where write_here's buffers go; empty for the sink
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffers_;  // two of buffer_size_ + BUFFER_SLACK bytes
  char* buffer_;                     // the one being filled
  std::size_t buffered_ = 0;
  std::size_t gathered_from_ = 0;  // the buffered text from here on is not yet gathered
  PageBlocks blocks_[2];           // gathered for the next hand-over, and the last one's
  std::size_t gathering_ = 0;      // which of blocks_ is gathered into
  std::size_t gathered_ = 0;       // the bytes of the blocks gathered
  std::uint64_t handovers_ = 0;    // calls of the sink so far
  bool keeps_blocks_ = false;
  bool failed_ = false;
};

#endif  // CDLISTPAGE_OUTPUT_PAGE_STREAM_H_
