/*
 * Builds the page as a series of writes to a PageStream: the header, a line for each name, then
 * the footer. The caller must flush() at the end, as the stream does not do so when destroyed. An
 * EntryLine takes a name in pieces and escapes them itself, or leaves that to a NameDecoder when
 * it has one.
 */
#include "index_page.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr std::string_view HEADER_BEFORE_TITLE = "<html>\r\n<body>\r\n<font size = 5>\r\n\r\n";
constexpr std::string_view HEADER_AFTER_TITLE = "\r\n\r\n</font>\r\n\r\n<br>";
constexpr std::string_view ENTRY_PREFIX = "\r\n<br>";
constexpr std::string_view PAGE_FOOTER = "\r\n\r\n</body>\r\n</html>";

/// The name bytes that are written as markup, and the markup for each.
constexpr char ESCAPED[] = {'&', '<', '>'};
// In the order of ESCAPED, as one index serves both.
constexpr std::string_view ESCAPES[] = {"&amp;", "&lt;", "&gt;"};
constexpr std::size_t ESCAPED_COUNT = std::size(ESCAPED);

const char* find_byte(const char* p, const char* end, char byte) {
  if (p == end) return end;  // an empty name may have no data at all
  const void* found = std::memchr(p, byte, static_cast<std::size_t>(end - p));
  return found ? static_cast<const char*>(found) : end;
}

}  // namespace

PageStream::PageStream(PageSink sink, std::size_t buffer_size)
    : sink_(std::move(sink)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(new char[buffer_size_]) {}

void PageStream::write(std::string_view text) {
  if (text.empty()) return;
  // Flushing first keeps the text in order and leaves room for any text shorter than the buffer.
  // With a buffer of 10 holding 6 bytes, a text of 5 flushes the 6 and is then buffered; a text of
  // 10 goes straight to the sink.
  if (buffered_ + text.size() > buffer_size_) flush();
  if (failed_) return;
  if (text.size() >= buffer_size_) {
    failed_ = !sink_(text);
  } else {
    std::memcpy(buffer_.get() + buffered_, text.data(), text.size());
    buffered_ += text.size();
  }
}

bool PageStream::flush() {
  if (!failed_ && buffered_ > 0) failed_ = !sink_({buffer_.get(), buffered_});
  buffered_ = 0;
  return !failed_;
}

void write_page_header(PageStream& page, std::string_view title) {
  page.write(HEADER_BEFORE_TITLE);
  page.write(title_page_text(title));
  page.write(HEADER_AFTER_TITLE);
}

EntryLine::EntryLine(PageStream& page, NameDecoder* decoder) : page_(page), decoder_(decoder) {
  page_.write(ENTRY_PREFIX);
}

void EntryLine::write(std::string_view name_piece) {
  if (decoder_) {
    page_.write(decoder_->decode(name_piece));
    return;
  }
  // Names seldom hold a byte to escape, so each is searched for with memchr,
  // and a search is made again only once its find has been written.
  const char* plain = name_piece.data();
  const char* const end = plain + name_piece.size();
  const char* next[ESCAPED_COUNT];
  for (std::size_t i = 0; i < ESCAPED_COUNT; ++i) next[i] = find_byte(plain, end, ESCAPED[i]);
  for (;;) {
    // `end` lies past every find, so it is the minimum only when nothing is left to escape. For
    // "a&b<c" the finds are 1, 3 and `end`: "a" and "&amp;" are written, and only & is searched
    // for again.
    const std::size_t first = std::min_element(next, next + ESCAPED_COUNT) - next;
    page_.write({plain, static_cast<std::size_t>(next[first] - plain)});
    if (next[first] == end) return;
    page_.write(ESCAPES[first]);
    plain = next[first] + 1;
    next[first] = find_byte(plain, end, ESCAPED[first]);
  }
}

void EntryLine::end() {
  // A name may end inside a UTF-8 sequence that the decoder still holds.
  if (decoder_) page_.write(decoder_->finish());
}

void write_entry_line(PageStream& page, std::string_view name, NameDecoder* decoder) {
  EntryLine line(page, decoder);
  line.write(name);
  line.end();
}

void write_page_footer(PageStream& page) {
  page.write(PAGE_FOOTER);
}
