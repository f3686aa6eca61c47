// libFuzzer target: any bytes as a listing, through the scanner and the page
// writer in memory. The first input byte picks the reader's chunk size and the
// page buffer's size; the rest is the listing. For every input the page must be
// the header, well-formed entry lines and the footer, and its entries must be
// those of a plain second reading of the listing, written below without chunks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index_page.h"
#include "listing_scanner.h"

namespace {

const std::string_view PAGE_HEADER =
    "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nMP3s on this CD\r\n\r\n</font>\r\n\r\n<br>";
const std::string_view ENTRY_PREFIX = "\r\n<br>";
const std::string_view PAGE_FOOTER = "\r\n\r\n</body>\r\n</html>";

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_listing: check failed: %s\n", what);
  std::abort();
}

// The plain reading: the whole listing in memory and one index walking it.

bool is_white(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

std::string cut_at_nul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::vector<std::string> plain_entries(std::string_view listing) {
  listing = listing.substr(0, listing.find('\x1a'));
  std::vector<std::string> entries;
  std::size_t i = 0;
  const std::size_t n = listing.size();
  for (;;) {
    while (i < n && is_white(listing[i])) ++i;
    if (i == n) return entries;
    const std::size_t token_start = i;
    while (i < n && !is_white(listing[i])) ++i;
    const std::string token = cut_at_nul(listing.substr(token_start, i - token_start));
    if (token.compare(0, 7, "listed:") == 0) return entries;
    const std::size_t t = token.size();
    if (t < 5 || t > 7 || token[t - 4] != ':' || (token[t - 1] != 'a' && token[t - 1] != 'p')) {
      continue;
    }
    if (i < n) i += (listing[i] == '\r' && i + 1 < n && listing[i + 1] == '\n') ? 2 : 1;
    const std::size_t name_start = i;
    while (i < n && listing[i] != '\n' && listing[i] != '\r') ++i;
    entries.push_back(cut_at_nul(listing.substr(name_start, i - name_start)));
    if (i < n) ++i;
  }
}

/// Reads one entry line's escaped name back, checking that it is well formed.
std::string unescape(std::string_view written) {
  std::string name;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    check(c != '\r' && c != '\n' && c != '\0', "no CR, LF or NUL in an entry line");
    check(c != '<' && c != '>', "no bare < or > in an entry line");
    if (c != '&') {
      name += c;
      continue;
    }
    const std::string_view rest = written.substr(i);
    if (rest.compare(0, 5, "&amp;") == 0) {
      name += '&';
      i += 4;
    } else if (rest.compare(0, 4, "&lt;") == 0) {
      name += '<';
      i += 3;
    } else {
      check(rest.compare(0, 4, "&gt;") == 0, "every & starts &amp;, &lt; or &gt;");
      name += '>';
      i += 3;
    }
  }
  return name;
}

/// The entries that the page lists, checking its header, lines and footer.
std::vector<std::string> page_entries(std::string_view page) {
  check(page.substr(0, PAGE_HEADER.size()) == PAGE_HEADER, "the page starts with the header");
  check(page.size() >= PAGE_HEADER.size() + PAGE_FOOTER.size() &&
            page.substr(page.size() - PAGE_FOOTER.size()) == PAGE_FOOTER,
        "the page ends with the footer");
  std::string_view body =
      page.substr(PAGE_HEADER.size(), page.size() - PAGE_HEADER.size() - PAGE_FOOTER.size());
  std::vector<std::string> entries;
  while (!body.empty()) {
    check(body.substr(0, ENTRY_PREFIX.size()) == ENTRY_PREFIX, "each line starts with <br>");
    body.remove_prefix(ENTRY_PREFIX.size());
    const std::size_t line_end = std::min(body.find(ENTRY_PREFIX), body.size());
    entries.push_back(unescape(body.substr(0, line_end)));
    body.remove_prefix(line_end);
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t buffer_size = data[0] == 0 ? ListingReader::DEFAULT_CHUNK_SIZE : data[0];
  const std::string_view listing(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::size_t taken = 0;
  ListingReader reader(
      [&](char* buffer, std::size_t wanted) {
        const std::size_t count = std::min(wanted, listing.size() - taken);
        std::memcpy(buffer, listing.data() + taken, count);
        taken += count;
        return static_cast<std::ptrdiff_t>(count);
      },
      buffer_size);
  std::string page;
  PageStream page_stream(
      [&page](std::string_view block) {
        page.append(block);
        return true;
      },
      buffer_size);

  write_page_header(page_stream);
  while (reader.scan_for_entry() == ScanResult::time_token) {
    EntryLine entry(page_stream);
    while (std::optional<std::string_view> piece = reader.read_name_piece()) {
      check(piece->size() <= buffer_size, "a name piece is at most one chunk");
      entry.write(*piece);
    }
  }
  write_page_footer(page_stream);
  check(page_stream.flush(), "the page is written");
  check(!reader.failed(), "a listing in memory never fails");

  check(page_entries(page) == plain_entries(listing), "the entries match the plain reading");
  return 0;
}
