// libFuzzer target: any bytes as a listing, through the listing's decoding,
// the scanner and the page writer in memory. The first input byte picks the
// reader's chunk size and the page buffer's size (its low 6 bits), the code
// page that the scanner reads names in (932 where its bit 1 is set, else raw),
// and whether the rest is the listing itself or the text of a UTF-16 listing,
// little- or big-endian (bits 7 and 6): each byte below 0x80 is then the code
// unit of its ASCII character, and each other one the high byte of a code
// unit (so that surrogates of every kind come up), a last one alone half a
// unit. For every input the page must be the header, well-formed entry lines
// and the footer, and its entries must be those of a plain second reading of
// the listing, decoded whole and read below without chunks and line by line.
// (Link names and runs of blanks longer than any fuzz input is are held only
// in part by the scanner; the plain reading has no limits.) The same text is
// then read as each kind that tells its entries whole (bare names, full paths,
// the trees, ls -lR): its records must come in their order, each entry in a
// folder, with UTF-8 names on one line, and as bare names one entry for each
// line that is not blank. An 8-bit listing's classic page written in parts,
// each as long as a chunk, must be the page scanned front to back.
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classic_scans.h"
#include "listing/line_layout.h"
#include "listing/listing_encoding.h"
#include "listing/listing_kind.h"
#include "listing/listing_languages.h"
#include "listing/listing_scanner.h"
#include "listing/listing_text.h"
#include "output/index_page.h"
#include "record_lines.h"
#include "records/listing_records.h"
#include "text/utf8_text.h"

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

// The plain reading: the whole listing in memory, line by line, each line
// split into its tokens and matched against the shapes of each layout.

bool is_blank(char c) {
  return c == '\t' || c == '\v' || c == '\f' || c == ' ';
}

bool is_line_end(char c) {
  return c == '\n' || c == '\r';
}

std::string cut_at_nul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

/// The token with each digit written as 9 and each group separator of a size
/// written as ','.
std::string shape_of(std::string token) {
  for (const char* separator : {"\xE2\x80\xAF", "\xC2\xA0"}) {
    for (std::size_t at; (at = token.find(separator)) != std::string::npos;) {
      token.replace(at, std::strlen(separator), ",");
    }
  }
  for (char& c : token) {
    if (c >= '0' && c <= '9') c = '9';
    if (c == '.' || c == '\'' || c == '\xFF' || c == '\xA0') c = ',';
  }
  return token;
}

bool plain_time(const std::string& t) {
  const std::size_t n = t.size();
  return n >= 5 && n <= 7 && t[n - 4] == ':' && (t[n - 1] == 'a' || t[n - 1] == 'p');
}

bool plain_clock(std::string t) {
  if (!t.empty() && (t.back() == 'a' || t.back() == 'p')) t.pop_back();
  std::string shape = t;
  for (char& c : shape) c = (c >= '0' && c <= '9') ? '9' : c;
  if (shape != "9:99" && shape != "99:99") return false;
  return std::atoi(t.c_str()) <= 23 && std::atoi(t.c_str() + t.size() - 2) <= 59;
}

bool plain_date(const std::string& t) {
  static const std::vector<std::string> shapes = [] {
    std::vector<std::string> all;
    for (char s : {'-', '.', '/'}) {
      for (const char* a : {"9", "99"}) {
        for (const char* b : {"9", "99"}) {
          for (const char* c : {"99", "9999"}) all.push_back(a + (s + (b + (s + std::string(c)))));
          all.push_back("9999" + (s + (a + (s + std::string(b)))));
        }
      }
    }
    return all;
  }();
  std::string shape = t;
  for (char& c : shape) c = (c >= '0' && c <= '9') ? '9' : c;
  return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

bool plain_size(const std::string& t) {
  if (t.size() >= ListingReader::TOKEN_HEAD_SIZE) return false;
  const std::string shape = shape_of(t);
  if (shape.empty() || shape.front() != '9' || shape.back() != '9') return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] != '9' && (shape[i] != ',' || shape[i + 1] != '9')) return false;
  }
  return true;
}

bool plain_kind(const std::string& t) {
  return t.size() >= 2 && t.size() < ListingReader::TOKEN_HEAD_SIZE && t.front() == '<' &&
         t.back() == '>';
}

/// One line and a walk over its tokens.
struct PlainLine {
  std::string_view text;
  std::size_t at = 0;

  void skip_blanks() {
    while (at < text.size() && is_blank(text[at])) ++at;
  }

  /// The next token's text for the token tests; false at the line's end.
  bool next_token(std::string& token) {
    skip_blanks();
    if (at == text.size()) return false;
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    token = cut_at_nul(text.substr(start, at - start)).substr(0, ListingReader::TOKEN_HEAD_SIZE);
    return true;
  }
};

/// True when `name` ends with the second byte of a pair of `page`: read from
/// its start, a pair is a lead byte and a byte after it that the lead byte's
/// row holds a character for; any other byte is one on its own.
bool plain_ends_in_second_byte(const std::string& name, const DoubleByteCodePage* page) {
  if (page == nullptr) return false;
  for (std::size_t at = 0; at + 1 < name.size();) {
    const auto lead = static_cast<unsigned char>(name[at]);
    const auto second = static_cast<unsigned char>(name[at + 1]);
    const LeadByte* row = lead >= 0x80 ? &page->leads[lead - 0x80] : nullptr;
    const bool pair = row != nullptr && second >= row->first_second &&
                      second < row->first_second + row->second_count &&
                      page->pairs[row->offset + second - row->first_second] != 0xFFFD;
    if (pair && at + 2 == name.size()) return true;
    at += pair ? 2 : 1;
  }
  return false;
}

/// True for an AM or PM marker written ahead of the time, in 949, 950, 936
/// or UTF-8.
bool plain_marker_ahead(const std::string& token) {
  for (const char* marker :
       {"\xBF\xC0\xC0\xFC", "\xBF\xC0\xC8\xC4", "\xEC\x98\xA4\xEC\xA0\x84",
        "\xEC\x98\xA4\xED\x9B\x84", "\xA4\x57\xA4\xC8", "\xA4\x55\xA4\xC8", "\xC9\xCF\xCE\xE7",
        "\xCF\xC2\xCE\xE7", "\xE4\xB8\x8A\xE5\x8D\x88", "\xE4\xB8\x8B\xE5\x8D\x88"}) {
    if (token == marker) return true;
  }
  return false;
}

/// The entry of an NT line, read on from its time, if it has one.
void plain_nt_entry(PlainLine& line, const DoubleByteCodePage* page,
                    std::vector<std::string>& entries) {
  std::string token;
  for (int tokens = 0; tokens < 3; ++tokens) {
    if (!line.next_token(token)) return;
    if (plain_size(token) || plain_kind(token)) break;
    if (tokens == 2) return;
  }
  line.skip_blanks();
  std::string name(line.text.substr(line.at));
  if ((token == "<JUNCTION>" || token == "<SYMLINK>" || token == "<SYMLINKD>") && !name.empty() &&
      name.back() == ']' && name.rfind(" [") != std::string::npos &&
      !plain_ends_in_second_byte(name, page)) {
    name.resize(name.rfind(" ["));
  }
  entries.push_back(name);
}

/// True for a line that begins with a blank and is a volume line or a folder
/// heading, with a word that begins with a drive letter and ":\" or with "\\",
/// or with "/" after a word that ends in ':': it holds no entry and no end
/// marker.
bool plain_heading(std::string_view text) {
  if (text.empty() || !is_blank(text[0])) return false;
  if (read_volume_line(text)) return true;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (!is_blank(text[i - 1])) continue;
    const bool letter = (text[i] | 0x20) >= 'a' && (text[i] | 0x20) <= 'z';
    if (text[i] == '\\' && text[i + 1] == '\\') return true;
    if (letter && i + 2 < text.size() && text[i + 1] == ':' && text[i + 2] == '\\') return true;
    if (text[i] == '/' && i >= 2 && text[i - 2] == ':') return true;
  }
  return false;
}

/// Adds the line's entry, if it has one; false at the end marker.
bool plain_line_entries(std::string_view text, const DoubleByteCodePage* page,
                        std::vector<std::string>& entries) {
  if (plain_heading(text)) return true;
  PlainLine line{text};
  std::vector<std::string> before;  // the tokens ahead of the current one
  std::string token;
  while (line.next_token(token)) {
    if (token.compare(0, 7, "listed:") == 0) return false;
    const bool time = plain_time(token), clock = plain_clock(token);
    const bool nt_start =
        before.size() == 1 || (before.size() == 2 && plain_marker_ahead(before[1]));
    if (nt_start && (time || clock) && plain_date(before[0])) {
      plain_nt_entry(line, page, entries);
      return true;
    }
    if (time || (before.size() >= 2 && clock && plain_date(before.back()))) {
      const std::size_t token_end = line.at;
      line.skip_blanks();
      if (line.at < text.size()) {
        entries.emplace_back(text.substr(token_end + 1));
      } else {
        std::string short_name = before.empty() ? "" : before[0].substr(0, 255);
        if (before.size() >= 4) short_name += "." + before[1].substr(0, 255);
        entries.push_back(short_name);
      }
      return true;
    }
    before.push_back(token);
  }
  return true;
}

/// Where a PowerShell table's name column begins, in characters, and
/// whether `text` is a dash line of four groups.
std::optional<std::size_t> plain_name_column(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_blank(text[i])) continue;
    if (text[i] != '-') return std::nullopt;
    if (i == 0 || text[i - 1] != '-') starts.push_back(i);
  }
  if (starts.size() != 4) return std::nullopt;
  return starts[3];
}

bool plain_table_header(std::string_view text) {
  if (text.empty() || is_blank(text[0])) return false;
  PlainLine line{text};
  std::vector<std::string> words;
  for (std::string token; line.next_token(token);) words.push_back(token);
  return words == std::vector<std::string>{"Mode", "LastWriteTime", "Length", "Name"};
}

bool plain_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank);
}

/// Adds the entry of a line of a PowerShell table whose name column is
/// `name_column`, if it has one; false at the end marker.
bool plain_table_entry(std::string_view text, std::size_t name_column,
                       std::vector<std::string>& entries) {
  std::size_t name_at = std::string_view::npos;
  for (std::size_t i = 0, column = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    if (column++ == name_column) {
      name_at = i;
      break;
    }
  }
  PlainLine line{text.substr(0, name_at)};
  std::vector<std::string> words;
  for (std::string token; line.next_token(token);) {
    if (token.compare(0, 7, "listed:") == 0) return false;
    words.push_back(token);
  }
  // The name column begins a word, or the line is not laid out by the columns.
  if (name_at == std::string_view::npos || name_at == 0 || !is_blank(text[name_at - 1]) ||
      plain_blank_line(text.substr(name_at)) || words.size() < 3 || words[0].empty() ||
      words[0].find_first_not_of("darhsl-") != std::string::npos || !plain_date(words[1])) {
    return true;
  }
  const auto is_marker = [](const std::string& w) { return !plain_clock(w) && !plain_size(w); };
  std::size_t at = 2, before = 0, after = 0;
  while (at < words.size() && before < 2 && is_marker(words[at])) ++at, ++before;
  if (at == words.size() || !plain_clock(words[at])) return true;
  ++at;
  while (before == 0 && at < words.size() && after < 2 && is_marker(words[at])) ++at, ++after;
  if (at < words.size() && plain_size(words[at])) ++at;
  if (at != words.size()) return true;
  std::string name(text.substr(name_at));
  while (!name.empty() && is_blank(name.back())) name.pop_back();
  if (words[0].find('l') != std::string::npos && name.find(" -> ") != std::string::npos) {
    name.resize(name.find(" -> "));
  }
  entries.push_back(name);
  return true;
}

std::vector<std::string> plain_entries(std::string_view listing, const DoubleByteCodePage* page) {
  listing = listing.substr(0, listing.find('\x1a'));
  // CR LF, LF and CR each end a line.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < listing.size();) {
    std::size_t end = start;
    while (end < listing.size() && !is_line_end(listing[end])) ++end;
    lines.push_back(listing.substr(start, end - start));
    start = end + (listing.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::vector<std::string> entries;
  std::optional<std::size_t> table;  // the name column of the PowerShell table being read
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (table) {
      if (plain_blank_line(line)) {
        table.reset();
      } else if (!plain_table_entry(line, *table, entries)) {
        break;
      }
      continue;
    }
    if (!plain_line_entries(line, page, entries)) break;
    if (plain_table_header(line) && i + 1 < lines.size()) {
      table = plain_name_column(lines[i + 1]);
      if (table) ++i;
    }
  }
  return entries;
}

/// `units` as UTF-16 bytes after the byte-order mark, and a last lone byte.
std::string utf16_listing(const std::vector<unsigned>& units, int odd_byte, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  if (odd_byte >= 0) bytes += static_cast<char>(odd_byte);
  return bytes;
}

/// The text of a listing, decoded whole: UTF-16 after FF FE or FE FF, or
/// without a mark where the first 16 bytes (all of a shorter listing of 4 or
/// more) are pairs of a byte other than NUL and a NUL; without its mark after
/// EF BB BF; else as it is.
std::string plain_text(std::string_view listing) {
  if (begins_with_byte_order_mark(listing))
    return std::string(listing.substr(UTF8_BYTE_ORDER_MARK.size()));
  bool big_endian = false;
  if (listing.substr(0, 2) == "\xFF\xFE" || listing.substr(0, 2) == "\xFE\xFF") {
    big_endian = listing[0] == '\xFE';
    listing.remove_prefix(2);
  } else {
    const std::string_view head = listing.substr(0, 16);
    if (head.size() < 4 || head.size() % 2 != 0) return std::string(listing);
    for (std::size_t i = 0; i < head.size(); i += 2) {
      if (head[i] == '\0' || head[i + 1] != '\0') return std::string(listing);
    }
  }
  std::vector<unsigned> units;
  for (std::size_t i = 0; i + 1 < listing.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(listing[i]);
    const unsigned second = static_cast<unsigned char>(listing[i + 1]);
    units.push_back(big_endian ? (first << 8) | second : first | (second << 8));
  }
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const unsigned unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00), text);
    } else {
      append_utf8(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit, text);
    }
  }
  if (listing.size() % 2 != 0) append_utf8(0xFFFD, text);
  return text;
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
    } else if (rest.compare(0, 8, "&#65533;") == 0) {  // a NUL of the name's
      name += '\0';
      i += 7;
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

/// The records of `records` through the pipeline, one line each, checked as
/// they come: a Disc first, a Folder ahead of any Entry, a DiscEnd last, each
/// value in its range; the entries' names in `names`.
std::vector<std::string> checked_record_lines(ListingRecords& records,
                                              std::vector<std::string>& names) {
  bool disc = false, in_folder = false, ended = false;
  const std::vector<std::string> lines = record_lines(records, [&](const Record& record) {
    check(!ended, "nothing follows the DiscEnd");
    check(disc != std::holds_alternative<Disc>(record), "the Disc comes first, once");
    disc = true;
    if (std::holds_alternative<Folder>(record)) in_folder = true;
    if (std::holds_alternative<DiscEnd>(record)) ended = true;
    if (const Entry* entry = std::get_if<Entry>(&record)) {
      check(in_folder, "a Folder comes ahead of every entry");
      check(!entry->size || entry->type == EntryType::file, "only files have sizes");
      if (const std::optional<Timestamp>& t = entry->modified) {
        check(t->month >= 1 && t->month <= 12 && t->day >= 1 && t->day <= 31 && t->hour >= 0 &&
                  t->hour <= 23 && t->minute >= 0 && t->minute <= 59,
              "a modified value is a real time");
      }
      names.emplace_back(entry->name);
    }
  });
  check(ended && !records.failed(), "the records end with a DiscEnd");
  return lines;
}

/// Reads the listing as records, in chunks of `chunk_size` and in parts of
/// `part_size`, and checks them: as checked_record_lines does, with the names those
/// of the plain reading without . and .., decoded in `code_page`; and the
/// same records, and the same warnings, where a listing in 8-bit or UTF-8
/// text is read from memory in parts of another size.
void check_records(std::string_view listing, std::size_t chunk_size, std::size_t part_size,
                   const std::vector<std::string>& plain, const CodePage& code_page) {
  std::size_t taken = 0;
  std::vector<std::string> warnings;
  ListingRecordOptions options;
  options.code_page = code_page;
  options.part_size = part_size;
  options.warn = [&](std::string_view warning) {
    check(warning.find('\n') == std::string_view::npos, "a warning is one line");
    warnings.emplace_back(warning);
  };
  DecodedListing text([&](char* buffer, std::size_t wanted, char*, const ChunkPreparer&) {
    if (buffer == nullptr) return std::ptrdiff_t{0};
    const std::size_t count = std::min(std::min(wanted, chunk_size), listing.size() - taken);
    std::memcpy(buffer, listing.data() + taken, count);
    taken += count;
    return static_cast<std::ptrdiff_t>(count);
  });
  // Decoded as the run copies a listing into its temporary file, in chunks.
  std::string decoded;
  check(read_listing_text(
            [&](char* buffer, std::size_t wanted, char* next, const ChunkPreparer& prepare) {
              return text.read(buffer, wanted, next, prepare);
            },
            chunk_size, decoded),
        "a listing in memory is read whole");
  ListingRecords records(std::string_view(decoded), options);
  std::vector<std::string> names;
  const std::vector<std::string> lines = checked_record_lines(records, names);
  std::vector<std::string> expected;
  for (const std::string& name : plain) {
    if (name == "." || name == "..") continue;
    expected.emplace_back();
    append_decoded(code_page, name, expected.back());
  }
  if (names != expected) {
    for (const std::string& name : names) std::fprintf(stderr, "record: [%s]\n", name.c_str());
    for (const std::string& name : expected) std::fprintf(stderr, "plain:  [%s]\n", name.c_str());
  }
  check(names == expected, "the records' names are the plain reading's");

  const std::string_view head = listing.substr(0, ENCODING_HEAD_SIZE);
  const ListingEncoding encoding = encoding_of(head);
  if (encoding != ListingEncoding::eight_bit && encoding != ListingEncoding::utf8_with_mark) return;
  const std::vector<std::string> read_warnings = std::move(warnings);
  warnings.clear();
  options.part_size = part_size * 7 + 3;
  ListingRecords in_memory(listing.substr(byte_order_mark_size(encoding, head)), options);
  std::vector<std::string> memory_names;
  check(checked_record_lines(in_memory, memory_names) == lines,
        "the records read from memory are the records read from the source");
  check(warnings == read_warnings, "the warnings read from memory are the same");

  // As a listing file is read: by positioned reads of its parts, each read
  // yielding at most `chunk_size` bytes.
  warnings.clear();
  options.part_size = part_size * 3 + 1;
  const std::string_view text_bytes = listing.substr(byte_order_mark_size(encoding, head));
  ListingRecords positioned(
      [&](char* buffer, std::size_t wanted, std::uint64_t at, int&) {
        if (at >= text_bytes.size()) return std::ptrdiff_t{0};
        const std::size_t count =
            std::min({wanted, chunk_size, text_bytes.size() - static_cast<std::size_t>(at)});
        std::memcpy(buffer, text_bytes.data() + at, count);
        return static_cast<std::ptrdiff_t>(count);
      },
      text_bytes.size(), options);
  std::vector<std::string> positioned_names;
  check(checked_record_lines(positioned, positioned_names) == lines,
        "the records read by positioned reads are the records read from the source");
  check(warnings == read_warnings, "the warnings read by positioned reads are the same");
}

/// True for text that is UTF-8 or ASCII.
bool is_utf8(std::string_view text) {
  return is_ascii(text) || is_multibyte_utf8(text);
}

/// The lines of the text up to its first Ctrl-Z that hold more than blanks,
/// each line ended by LF, CR or CR LF.
std::size_t plain_lines_with_text(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::size_t lines = 0;
  bool has_text = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_line_end(text[i])) {
      lines += has_text;
      has_text = false;
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    } else if (!is_blank(text[i])) {
      has_text = true;
    }
  }
  return lines;
}

/// Reads the text as each kind that tells its entries whole, and checks the
/// records that each gives.
void check_told_kinds(std::string_view text) {
  kind_for(ListingChoice::automatic, text.substr(0, KIND_HEAD_SIZE));
  // The lines read chunk by chunk are those of the text held whole.
  std::size_t taken = 0;
  const ListingSource source = [&](char* buffer, std::size_t wanted, char*, const ChunkPreparer&) {
    if (buffer == nullptr) return std::ptrdiff_t{0};
    const std::size_t count = std::min(wanted, text.size() - taken);
    std::memcpy(buffer, text.data() + taken, count);
    taken += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  SourceLines streamed(source, text.size() % 7 + 1);
  TextLines held(text.substr(0, text.find('\x1a')));
  for (;;) {
    const std::optional<std::string_view> line = streamed.next();
    check(line == held.next(), "the lines read in chunks are those held whole");
    if (!line) break;
  }
  for (const ListingKind kind : {ListingKind::bare, ListingKind::paths, ListingKind::windows_tree,
                                 ListingKind::linux_tree, ListingKind::ls}) {
    // Read as one part, in parts of a few bytes, and in those parts of the
    // names only (as the classic page reads them), whose records (of the
    // names only, their names) and warnings must be the same.
    std::vector<std::string> whole, warnings[3], names[3];
    for (const int reading : {0, 1, 2}) {
      const bool in_parts = reading != 0;
      ListingRecordOptions options;
      options.kind = kind;
      options.listed_at = Timestamp{2004, 3, 14, 10, 30};
      options.dot_entries = true;
      if (reading == 2) options.entry_fields = EntryFields::names;
      // At most 16 parts, of a few bytes where the text is short.
      options.part_size =
          in_parts ? std::max(text.size() / 16, text.size() % 13) + 1 : text.size() + 1;
      options.warn = [&](std::string_view warning) {
        check(is_utf8(warning), "a dialect's warning is UTF-8");
        warnings[reading].emplace_back(warning);
      };
      ListingRecords records(text, options);
      bool disc = false, in_folder = false, ended = false;
      std::size_t entries = 0;
      std::vector<std::string> lines = record_lines(records, [&](const Record& record) {
        check(!ended, "nothing follows the disc's end");
        check(disc != std::holds_alternative<Disc>(record),
              "a dialect's records begin with a disc, once");
        disc = true;
        if (const Folder* folder = std::get_if<Folder>(&record)) {
          check(is_utf8(folder->path), "a folder's path is UTF-8");
          in_folder = true;
        } else if (const Entry* entry = std::get_if<Entry>(&record)) {
          check(in_folder, "an entry comes after its folder");
          check(!entry->name.empty() && is_utf8(entry->name) && is_utf8(entry->target),
                "an entry has a UTF-8 name");
          check(entry->name.find_first_of("\r\n") == std::string_view::npos,
                "a name is on one line");
          names[reading].emplace_back(entry->name);
          ++entries;
        } else if (std::holds_alternative<DiscEnd>(record)) {
          ended = true;
        }
      });
      check(ended, "a dialect's records end with the disc's end");
      check(records.entries_found() == entries, "a dialect counts the entries it gives");
      if (kind == ListingKind::bare) {
        check(entries == plain_lines_with_text(text), "each line with text is a bare name");
      }
      if (!in_parts) {
        whole = std::move(lines);
      } else if (reading == 1) {
        check(lines == whole, "a listing read in parts gives the records of one part");
        check(warnings[1] == warnings[0], "a listing read in parts gives the warnings of one part");
      } else {
        check(names[2] == names[0], "the names only read in parts are the names of all records");
        check(warnings[2] == warnings[0], "the names only read in parts give the same warnings");
      }
    }
  }
}

/// Checks that the classic page of the listing written in parts of
/// `part_size` bytes is the page scanned front to back, its names as `names`
/// tells.
void check_parts(const std::string& listing, std::size_t part_size, const ClassicNames& names) {
  ClassicParts parts;
  parts.part_size = part_size;
  parts.first_chunk_size = part_size * 2 + 1;
  parts.chunk_size = part_size * 3 + 2;
  check(described(scanned_in_parts(listing, names, parts)) ==
            described(scanned_whole(listing, names, parts)),
        "the page written in parts is the page scanned front to back");
}

namespace {

/// Lets this thread, and the helpers that it starts, run on `processors` of
/// the processors that the target started on (fewer where it started on
/// fewer), from the one that it runs on: the parts of a listing are worked on
/// by as many helpers, and by this thread alone where that is one.
void run_on_processors(int processors) {
  static const cpu_set_t started_on = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) CPU_SET(0, &set);
    return set;
  }();
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  const int first = std::max(sched_getcpu(), 0);
  for (int i = 0, count = 0; i < CPU_SETSIZE && count < processors; ++i) {
    const int cpu = (first + i) % CPU_SETSIZE;
    if (CPU_ISSET(cpu, &started_on)) {
      CPU_SET(cpu, &chosen);
      ++count;
    }
  }
  sched_setaffinity(0, sizeof chosen, &chosen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A helper thread under the sanitizers costs more than all the reading of
  // a fuzz input: most inputs are read on this thread alone, through the same
  // parts taken in the same order, and one in eight on two helpers, each
  // part's work then ahead of the taking of the part before it.
  run_on_processors(size % 8 == 0 ? 2 : 1);
  const std::size_t size_bits = data[0] & 0x3F;
  const std::size_t buffer_size = size_bits == 0 ? ListingReader::DEFAULT_CHUNK_SIZE : size_bits;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string listing(input);
  if (data[0] & 0x80) {
    std::vector<unsigned> units;
    int odd_byte = -1;
    for (std::size_t i = 0; i < input.size(); ++i) {
      const unsigned byte = static_cast<unsigned char>(input[i]);
      if (byte < 0x80) {
        units.push_back(byte);
      } else if (i + 1 < input.size()) {
        units.push_back((byte << 8) | static_cast<unsigned char>(input[++i]));
      } else {
        odd_byte = static_cast<int>(byte);
      }
    }
    listing = utf16_listing(units, odd_byte, (data[0] & 0x40) != 0);
  }

  // With an odd chunk size the source reads each next chunk ahead and
  // prepares it, as a source with a thread of its own does.
  const bool reads_ahead = buffer_size % 2 == 1;
  std::size_t taken = 0;
  std::ptrdiff_t ahead = -1;  // the bytes read ahead into the next chunk, -1 for none
  const auto read_into = [&](char* buffer, std::size_t wanted) {
    const std::size_t count = std::min(wanted, listing.size() - taken);
    std::memcpy(buffer, listing.data() + taken, count);
    taken += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  DecodedListing text(
      [&](char* buffer, std::size_t wanted, char* next, const ChunkPreparer& prepare) {
        if (buffer == nullptr) return std::ptrdiff_t{0};
        const std::ptrdiff_t count = ahead >= 0 ? ahead : read_into(buffer, wanted);
        ahead = -1;
        if (reads_ahead && count > 0 && next != nullptr) {
          ahead = read_into(next, wanted);
          if (ahead > 0) prepare(next, static_cast<std::size_t>(ahead));
        }
        return count;
      });
  ListingReader reader(
      [&](char* buffer, std::size_t wanted, char* next, const ChunkPreparer& prepare) {
        return text.read(buffer, wanted, next, prepare);
      },
      buffer_size);
  // Names are read in 932 where asked, but for a listing that says its own
  // encoding, whose names are UTF-8, as the run reads them.
  const CodePage code_page =
      *find_code_page((data[0] & 2) != 0 && !text.is_unicode() ? "932" : "raw");
  reader.read_names_in(code_page);
  std::string page;
  PageStream page_stream(
      [&page](std::string_view block) {
        page.append(block);
        return true;
      },
      buffer_size);

  write_page_header(page_stream);
  while (reader.scan_for_entry() == ScanResult::entry) {
    EntryLine entry(page_stream);
    while (std::optional<std::string_view> piece = reader.read_name_piece()) {
      check(piece->size() <= buffer_size + ListingReader::LINK_NAME_LIMIT,
            "a name piece is at most a chunk and a held link name");
      entry.write(*piece);
    }
  }
  write_page_footer(page_stream);
  check(page_stream.flush(), "the page is written");
  check(!reader.failed(), "a listing in memory never fails");

  const std::vector<std::string> entries = page_entries(page);
  const std::string text_read = plain_text(listing);
  const std::vector<std::string> plain = plain_entries(text_read, code_page.double_byte);
  if (entries != plain) {
    for (const std::string& name : entries) std::fprintf(stderr, "page:  [%s]\n", name.c_str());
    for (const std::string& name : plain) std::fprintf(stderr, "plain: [%s]\n", name.c_str());
  }
  check(entries == plain, "the entries match the plain reading");
  check(reader.entries_found() == entries.size(), "the scan counts its entries");
  // The records read a double-byte page's names in it, and any other in 850.
  check_records(listing, buffer_size, buffer_size * 3 + 1, plain,
                code_page.double_byte ? code_page : *find_code_page("850"));
  check_told_kinds(text_read);
  // An 8-bit listing in parts, its names in the code page read in, or in
  // 932 as the code page that the listing tells (bit 0).
  if ((data[0] & 0x80) == 0) {
    check_parts(listing, buffer_size,
                (data[0] & 1) != 0 ? ClassicNames{*find_code_page("raw"), *find_code_page("932")}
                                   : ClassicNames{code_page, std::nullopt});
  }
  return 0;
}
