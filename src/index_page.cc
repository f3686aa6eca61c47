#include "index_page.h"

#include <array>
#include <utility>

namespace {

constexpr std::string_view PAGE_HEADER =
    "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nMP3s on this CD\r\n"
    "\r\n</font>\r\n\r\n<br>";
constexpr std::string_view ENTRY_PREFIX = "\r\n<br>";
constexpr std::string_view PAGE_FOOTER = "\r\n\r\n</body>\r\n</html>";

/// The markup each name byte is written as: empty for a byte written as it is.
constexpr std::array<std::string_view, 256> make_escape_table() {
  std::array<std::string_view, 256> table{};
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['>'] = "&gt;";
  return table;
}
constexpr std::array<std::string_view, 256> ESCAPES = make_escape_table();

}  // namespace

PageStream::PageStream(PageSink sink, std::size_t buffer_size)
    : sink_(std::move(sink)), buffer_size_(buffer_size) {
  buffer_.reserve(buffer_size_);
}

void PageStream::write(std::string_view text) {
  if (buffer_.size() + text.size() > buffer_size_) flush();
  if (failed_) return;
  if (text.size() >= buffer_size_) {
    failed_ = !sink_(text);
  } else {
    buffer_.append(text);
  }
}

bool PageStream::flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !sink_(buffer_);
  buffer_.clear();
  return !failed_;
}

void write_page_header(PageStream& page) {
  page.write(PAGE_HEADER);
}

void write_entry_line(PageStream& page, std::string_view name) {
  page.write(ENTRY_PREFIX);
  std::size_t plain_start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::string_view escape = ESCAPES[static_cast<unsigned char>(name[i])];
    if (escape.empty()) continue;
    page.write(name.substr(plain_start, i - plain_start));
    page.write(escape);
    plain_start = i + 1;
  }
  page.write(name.substr(plain_start));
}

void write_page_footer(PageStream& page) {
  page.write(PAGE_FOOTER);
}
