// The index page writer: the HTML page headed "MP3s on this CD" with one line
// per entry. Its line ends are CR LF on every platform.
#ifndef CDLISTPAGE_INDEX_PAGE_H_
#define CDLISTPAGE_INDEX_PAGE_H_

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "text/code_page.h"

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

  explicit PageStream(PageSink sink, std::size_t buffer_size = DEFAULT_BUFFER_SIZE);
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
  char* room(std::size_t size) {
    if (size <= buffer_size_ - buffered_ && !failed_) return buffer_ + buffered_;
    return room_after_flush(size);
  }
  void commit(std::size_t size) { buffered_ += size; }
  static constexpr std::size_t BUFFER_SLACK = 16;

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
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffers_;  // two of buffer_size_ + BUFFER_SLACK bytes
  char* buffer_;                     // the one being filled
  std::size_t buffered_ = 0;
  bool failed_ = false;
};

/// The page's heading unless another is given.
constexpr std::string_view DEFAULT_TITLE = "MP3s on this CD";

/// Writes the page from <html> down to the lone <br> ahead of the entry lines,
/// with `title`, in UTF-8, as its heading: &, < and > escaped as in names,
/// each character beyond ASCII as a character reference, CR and LF as spaces.
void write_page_header(PageStream& page, std::string_view title = DEFAULT_TITLE);

/// One entry line, written in pieces as its name is read from the listing, so
/// that a name of any length is never held whole: the line end and <br> when
/// it starts, then each piece of the name with &, < and > written as &amp;,
/// &lt; and &gt;, so that a name always shows as text.
class EntryLine {
 public:
  /// Starts the line. With a `decoder`, the name's bytes are read through its
  /// code page and written as ASCII with character references; without one,
  /// they are written as they are, but for &, <, > and NUL.
  explicit EntryLine(PageStream& page, NameDecoder* decoder = nullptr)
      : page_(page), decoder_(decoder) {
    page_.write(PREFIX);
  }

  /// Writes the next piece of the name.
  void write(std::string_view name_piece);

  /// Reads the rest of the name through `decoder`, or as it is without one;
  /// what is written so far must be whole characters, as ASCII is.
  void read_rest_through(NameDecoder* decoder) { decoder_ = decoder; }

  /// Ends the line once the whole name is written, where a UTF-8 sequence
  /// that the name cut short is written as a replacement character.
  void end() {
    if (decoder_) end_decoded_name();
  }

 private:
  /// What each entry line begins with: a line end, and <br>.
  static constexpr std::string_view PREFIX = "\r\n<br>";

  void end_decoded_name();
  void write_plain_runs(std::string_view name_piece);
  void write_decoded(std::string_view name_piece);

  PageStream& page_;
  NameDecoder* decoder_;
};

/// Writes one entry line with the whole name at once.
void write_entry_line(PageStream& page, std::string_view name, NameDecoder* decoder = nullptr);

/// Writes the end of the page, closing </html> with no line end after it.
void write_page_footer(PageStream& page);

#endif  // CDLISTPAGE_INDEX_PAGE_H_
