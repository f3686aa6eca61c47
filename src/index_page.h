// The index page writer: the HTML page headed "MP3s on this CD" with one line
// per entry. Its line ends are CR LF on every platform.
#ifndef CDLISTPAGE_INDEX_PAGE_H_
#define CDLISTPAGE_INDEX_PAGE_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

/// Where the page's bytes go: writes one block and returns false when it could not.
using PageSink = std::function<bool(std::string_view block)>;

/// The page on its way to the page file. Text gathers in one large buffer that
/// goes to the sink whenever it fills; once the sink has failed, text is dropped.
class PageStream {
 public:
  static constexpr std::size_t DEFAULT_BUFFER_SIZE = 256 * 1024;

  explicit PageStream(PageSink sink, std::size_t buffer_size = DEFAULT_BUFFER_SIZE);

  void write(std::string_view text);

  /// Hands the buffered text to the sink; false when any write has failed.
  bool flush();

 private:
  PageSink sink_;
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
  bool failed_ = false;
};

/// The page's heading unless another is given.
constexpr std::string_view DEFAULT_TITLE = "MP3s on this CD";

/// Writes the page from <html> down to the lone <br> ahead of the entry lines,
/// with `title` as its heading, its &, < and > escaped as in names.
void write_page_header(PageStream& page, std::string_view title = DEFAULT_TITLE);

/// Writes one entry line: a line end, <br> and the name with &, < and >
/// written as &amp;, &lt; and &gt;, so that a name always shows as text.
void write_entry_line(PageStream& page, std::string_view name);

/// Writes the end of the page, closing </html> with no line end after it.
void write_page_footer(PageStream& page);

#endif  // CDLISTPAGE_INDEX_PAGE_H_
