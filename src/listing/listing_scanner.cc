#include "listing/listing_scanner.h"

#include "listing/dialects.h"
#include "listing/line_layout.h"
#include "listing/listing_dates.h"
#include "listing/listing_languages.h"
#include "platform/byte_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

/// How the scan sees each byte. Tokens are separated by blanks (tab, VT, FF
/// and space) and line ends (LF and CR); every other byte, 0x80 to 0xFF
/// included, belongs to a token. A NUL belongs to its token too, but ends the
/// part of it that the token tests see.
enum ByteClass : unsigned char { TOKEN_BYTE, NUL_BYTE, BLANK_BYTE, LINE_END_BYTE };

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (unsigned char c : {'\t', '\v', '\f', ' '}) classes[c] = BLANK_BYTE;
  classes['\n'] = classes['\r'] = LINE_END_BYTE;
  classes[0] = NUL_BYTE;
  return classes;
}
constexpr std::array<ByteClass, 256> BYTE_CLASSES = make_byte_classes();

ByteClass class_of(char c) {
  return BYTE_CLASSES[static_cast<unsigned char>(c)];
}

bool is_white_space(char c) {
  return class_of(c) >= BLANK_BYTE;
}

// The scan loops place a stop byte at `end` first, so that they need no bounds
// test on every byte.

char* skip_blanks(char* p, char* end) {
  *end = 'x';
  while (class_of(*p) == BLANK_BYTE) ++p;
  return p;
}

/// Skips to the end of the token.
char* skip_token_bytes(char* p, char* end) {
  *end = ' ';
  while (!is_white_space(*p)) ++p;
  return p;
}

/// Skips to the end of the token or to a NUL in it, whichever comes first.
char* skip_plain_token_bytes(char* p, char* end) {
  *end = ' ';
  while (class_of(*p) == TOKEN_BYTE) ++p;
  return p;
}

/// Steps back from `p` to the start of its token, but not before `line_begin`.
char* skip_token_bytes_back(char* p, char* line_begin) {
  while (p != line_begin && !is_white_space(p[-1])) --p;
  return p;
}

/// Steps back from `p` over blanks, but not before `line_begin`.
char* skip_blanks_back(char* p, char* line_begin) {
  while (p != line_begin && class_of(p[-1]) == BLANK_BYTE) --p;
  return p;
}

/// Finds the token around `colon` in one look at the 16 bytes around it, when
/// it is a plain one, without a NUL, of at most 7 bytes each side of the colon:
/// all that a time, a clock or the end marker needs. False otherwise.
bool find_short_token(char* colon, char* line_begin, char* chunk_end, char*& token_begin,
                      char*& token_end) {
  // The chunk's padding makes the 16 bytes readable (see CHUNK_PADDING); those outside the line
  // ahead of the colon, or beyond the chunk, count as white space.
  char* const window = colon - 8;
  unsigned white = white_space_bits(window);
  if (line_begin > window) white |= (1u << (line_begin - window)) - 1;
  if (chunk_end - window < 16) white |= 0xFFFFu & ~((1u << (chunk_end - window)) - 1);
  const unsigned before = white & 0xFFu, after = white >> 9;
  if (before == 0 || after == 0) return false;
  const unsigned begin = 32 - static_cast<unsigned>(__builtin_clz(before));
  const unsigned end = 9 + static_cast<unsigned>(__builtin_ctz(after));
  if ((nul_bits(window) >> begin) & ((1u << (end - begin)) - 1)) return false;
  token_begin = window + begin;
  token_end = window + end;
  return true;
}

/// What the token tests see of the token in [begin, end): its text up to
/// its first NUL, and of that at most TOKEN_HEAD_SIZE bytes.
std::string_view token_text(const char* begin, const char* end) {
  return before_nul(
      std::string_view(begin, std::min<std::size_t>(end - begin, ListingReader::TOKEN_HEAD_SIZE)));
}

/// Finds the time token around `colon` when it is a usual one, one or two
/// digits, ':', two digits and 'a' or 'p' (8:12p, 10:09a), with white space
/// on both sides within the chunk, as on most lines of an entry: a quicker
/// test than finding the token and testing it. False otherwise.
bool find_usual_time_token(char* colon, char* line_begin, char* chunk_end, char*& token_begin,
                           char*& token_end) {
  if (colon == line_begin || chunk_end - colon < 5 || !is_digit(colon[-1]) || !is_digit(colon[1]) ||
      !is_digit(colon[2]) || (colon[3] != 'a' && colon[3] != 'p') || !is_white_space(colon[4])) {
    return false;
  }
  // One hour digit or two, told without a branch, as both are common; the
  // byte ahead of a line is always readable (see CHUNK_PADDING).
  char* begin = colon - 1;
  begin -= static_cast<int>(begin != line_begin) & static_cast<int>(is_digit(begin[-1]));
  if (begin != line_begin && !is_white_space(begin[-1])) return false;
  token_begin = begin;
  token_end = colon + 4;
  return true;
}

/// Where the name begins on an NT line, whose date and time end at `from`,
/// found in one look at the 32 bytes from there, where they hold all that
/// `begin_nt_name` reads token by token: up to two markers such as PM, then
/// the size or kind, then blanks and the name's first byte, each token a
/// plain one without a NUL, on a line that goes on. Tells a link's kind in
/// `link`. Nullptr, with nothing read, otherwise.
char* nt_name_in_window(char* from, char* chunk_end, bool& link) {
  constexpr unsigned WINDOW = 32;
  if (chunk_end - from < static_cast<std::ptrdiff_t>(WINDOW)) return nullptr;
  // A bit past the window in each, so that every search ends.
  constexpr std::uint64_t PAST = std::uint64_t{1} << WINDOW;
  const std::uint64_t blank = blank_bits(from) | std::uint64_t{blank_bits(from + 16)} << 16;
  const std::uint64_t white = white_space_bits(from) | std::uint64_t{white_space_bits(from + 16)}
                                                           << 16;
  const std::uint64_t nul = nul_bits(from) | std::uint64_t{nul_bits(from + 16)} << 16;
  const std::uint64_t not_blank = (~blank & (PAST - 1)) | PAST;
  const std::uint64_t not_token = white | nul | PAST;
  // The byte at `at`, after blanks, begins a token; false at a line end, a
  // NUL or the window's end, and so after a token that one of them cut.
  const auto token_after_blanks = [&](unsigned& at) {
    at += static_cast<unsigned>(__builtin_ctzll(not_blank >> at));
    return (not_token >> at & 1) == 0;
  };
  unsigned at = 0;
  for (int tokens = 0; tokens != 3; ++tokens) {
    if (!token_after_blanks(at)) return nullptr;
    const unsigned begin = at;
    at += static_cast<unsigned>(__builtin_ctzll(not_token >> at));
    const std::string_view token(from + begin, at - begin);
    if (is_size_token(token) || is_kind_token(token)) {
      link = is_link_kind(token);
      return token_after_blanks(at) ? from + at : nullptr;
    }
  }
  return nullptr;
}

/// The room for one chunk and its padding, a whole number of pages, so that
/// both chunks begin on a page boundary.
std::size_t chunk_room(std::size_t chunk_size, std::size_t padding, std::size_t alignment) {
  return (chunk_size + 2 * padding + alignment - 1) / alignment * alignment;
}

}  // namespace

ListingReader::ListingReader(ListingSource source, std::size_t chunk_size)
    : source_(std::move(source)),
      chunk_size_(std::max<std::size_t>(chunk_size, 1)),
      stops_{StopIndex(chunk_size_), StopIndex(chunk_size_)},
      preparer_([this](char* chunk, std::size_t size) { prepare_chunk(chunk, size); }),
      stops_here_(&stops_[0]) {
  const std::size_t room = chunk_room(chunk_size_, CHUNK_PADDING, CHUNK_ALIGNMENT);
  chunks_.reset(new char[CHUNK_ALIGNMENT + 2 * room]());
  char* const padded = chunks_.get() + CHUNK_PADDING;
  data_[0] = padded + (-reinterpret_cast<std::uintptr_t>(padded) & (CHUNK_ALIGNMENT - 1));
  data_[1] = data_[0] + room;
  pos_ = end_ = data_[0];
  stops_[0].index_to_ctrl_z(pos_, 0);
}

ListingReader::~ListingReader() {
  if (!source_ended_) source_(nullptr, 0, nullptr, preparer_);
}

/// The first byte in the chunk at or after `p` that is `a`, `b` or `c`, each
/// a stop byte of the index; end_ when there is none.
char* ListingReader::find_stop(char* p, char a, char b, char c) const {
  for (;; ++p) {
    p = stops_here_->next(p);
    if (p == end_ || *p == a || *p == b || *p == c) return p;
  }
}

/// Finds the stop bytes of `chunk`, one of the two, which holds `size` bytes
/// of the listing, and its first Ctrl-Z. It touches nothing but what belongs
/// to that chunk, so that a source may call it while the scan reads the other.
void ListingReader::prepare_chunk(char* chunk, std::size_t size) {
  const std::size_t filled = chunk == data_[0] ? 0 : 1;
  stops_[filled].index_to_ctrl_z(chunk, size);
  line_feeds_[filled] = stops_[filled].line_feeds();
  prepared_[filled] = size;
}

/// Reads the next chunk; false at the end of the listing or when reading failed.
/// Only called once the chunk is used up.
bool ListingReader::fill() {
  if (source_done_) return false;
  pin_line_tokens();
  const std::size_t filled = filled_next_;
  char* const data = data_[filled];
  filled_next_ ^= 1;
  std::ptrdiff_t size = source_(data, chunk_size_, data_[filled_next_], preparer_);
  if (size <= 0) {
    source_done_ = source_ended_ = true;
    failed_ = size < 0;
    return false;
  }
  if (prepared_[filled] != static_cast<std::size_t>(size)) prepare_chunk(data, size);
  prepared_[filled] = 0;
  line_feeds_before_chunk_ += current_line_feeds_;
  current_line_feeds_ = line_feeds_[filled];
  chunk_begin_ = counted_to_ = data;
  line_feeds_counted_ = line_feeds_before_chunk_;
  stops_here_ = &stops_[filled];
  // The first Ctrl-Z ends the listing: it and every byte after it are dropped.
  const std::size_t listing_size = stops_here_->size();
  if (listing_size != static_cast<std::size_t>(size)) {
    source_done_ = true;
    size = static_cast<std::ptrdiff_t>(listing_size);
    if (size == 0) return false;
  }
  pos_ = data;
  end_ = data + size;
  return true;
}

/// Skips white space up to the next token; `within_line` stops at a line end
/// instead, which stays unread. False when no token is left.
bool ListingReader::skip_to_token(bool within_line) {
  // Mostly a CR LF and the next line's first token, within the chunk.
  if (!within_line && end_ - pos_ > 2 && pos_[0] == '\r' && pos_[1] == '\n' &&
      class_of(pos_[2]) == TOKEN_BYTE) {
    pos_ += 2;
    line_.tokens = 0;
    fresh_line_ = true;
    indented_ = false;
    return true;
  }
  // Within a line, whose first token has been read: mostly blanks and a token, within the chunk.
  if (within_line) {
    char* const token = skip_blanks(pos_, end_);
    if (token != end_ && class_of(*token) != LINE_END_BYTE) {
      pos_ = token;
      return true;
    }
  }
  for (;;) {
    char* const blanks = pos_;
    pos_ = skip_blanks(pos_, end_);
    indented_ = indented_ || (fresh_line_ && pos_ != blanks);
    if (pos_ == end_) {
      if (!fill()) return false;
    } else if (class_of(*pos_) != LINE_END_BYTE) {
      return true;
    } else if (within_line) {
      return false;
    } else {
      ++pos_;
      line_.tokens = 0;
      fresh_line_ = true;
      indented_ = false;
    }
  }
}

/// Reads the token that begins at pos_. Yields its text up to its first NUL,
/// cut to its first TOKEN_HEAD_SIZE bytes, which is all that the token tests
/// look at.
std::string_view ListingReader::read_token_here() {
  char* start = pos_;
  pos_ = skip_plain_token_bytes(pos_, end_);
  if (pos_ != end_ && is_white_space(*pos_)) {
    return std::string_view(start, std::min<std::size_t>(pos_ - start, TOKEN_HEAD_SIZE));
  }
  return read_token_rest(start);
}

std::optional<std::string_view> ListingReader::read_token(bool within_line) {
  if (!skip_to_token(within_line)) return std::nullopt;
  return read_token_here();
}

/// Finishes a token that holds a NUL or runs into the end of the chunk, and so
/// perhaps on into the next ones: keeps its head and drops the rest.
std::string_view ListingReader::read_token_rest(const char* start) {
  pos_ = skip_token_bytes(pos_, end_);
  pin_line_tokens();
  token_across_chunks_.assign(start, std::min<std::size_t>(pos_ - start, TOKEN_HEAD_SIZE));
  while (pos_ == end_ && fill()) {
    start = pos_;
    pos_ = skip_token_bytes(pos_, end_);
    token_across_chunks_.append(
        start, std::min<std::size_t>(pos_ - start, TOKEN_HEAD_SIZE - token_across_chunks_.size()));
  }
  return before_nul(token_across_chunks_);
}

ScanResult ListingReader::scan_for_entry() {
  while ((in_name_ || pending_piece_) && read_name_piece()) {
  }
  std::optional<ScanResult> found;
  if (table_ && (found = scan_table())) return *found;
  while (skip_to_token(false)) {
    if (fresh_line_) {
      fresh_line_ = false;
      const LineScan scan = indented_ ? scan_indented_line() : scan_line_in_chunk();
      if (scan == LineScan::entry) return found_entry();
      if (scan == LineScan::end_marker) return ScanResult::end_marker;
      if (scan == LineScan::no_entry) continue;
      if (scan == LineScan::table_header) {
        if ((found = begin_table())) return *found;
        continue;
      }
      // Only a line that begins with "Mode" can be a table's column header.
      table_header_ = !indented_ && *pos_ == 'M';
    }
    // The line runs on beyond the chunk, or ends at its time: token by token.
    const std::string_view token = read_token_here();
    if (is_end_marker(token)) return ScanResult::end_marker;
    const bool time = is_time_token(token);
    // An NT line's time follows its date, or the marker after its date (오후 10:30).
    if ((line_.tokens == 1 || line_.tokens == 2) && (time || is_clock_token(token)) &&
        is_date_token(line_.first) &&
        (line_.tokens == 1 || marker_ahead_of_time(line_.second) != 0)) {
      if (begin_nt_name()) return found_entry();
      skip_rest_of_line();
    } else if (time ||
               (line_.tokens >= 2 && is_clock_token(token) && is_date_token(line_.previous))) {
      begin_name();
      return found_entry();
    } else {
      add_to_line(token);
      if (table_header_) {
        table_header_ = line_.tokens <= std::size(TABLE_HEADER_WORDS) &&
                        token == TABLE_HEADER_WORDS[line_.tokens - 1];
        if (table_header_ && line_.tokens == std::size(TABLE_HEADER_WORDS) &&
            !skip_to_token(true) && (found = begin_table())) {
          return *found;
        }
      }
    }
  }
  return ScanResult::no_further_token;
}

/// The token around the `colon` of the line that begins at `line_begin`, as
/// the token tests see it, and where it begins and ends in the chunk.
std::string_view ListingReader::token_around(char* colon, char* line_begin, char*& token_begin,
                                             char*& token_end) {
  if (find_short_token(colon, line_begin, end_, token_begin, token_end)) {
    return std::string_view(token_begin, static_cast<std::size_t>(token_end - token_begin));
  }
  token_begin = skip_token_bytes_back(colon, line_begin);
  token_end = skip_token_bytes(colon, end_);
  return token_text(token_begin, token_end);
}

/// Reads the line that begins at pos_ within the chunk, where every byte of
/// it ahead of a token can be looked at again. Only a token that holds a ':'
/// can be a time, a clock or the end marker, so only those are read, and what
/// is ahead of one is looked at only when it is a time or a clock. Undecided,
/// with nothing read, when the line runs on beyond the chunk before a
/// decision or ends at its time; the caller then reads it token by token. A
/// line without an entry may be a PowerShell table's column header.
ListingReader::LineScan ListingReader::scan_line_in_chunk() {
  char* const line_begin = pos_;  // the line's first token
  for (char* p = pos_;;) {
    char* const colon = find_stop(p, ':', '\n', '\r');
    if (colon == end_) return LineScan::undecided;
    if (*colon != ':') {
      pos_ = colon;
      return *line_begin == 'M' && is_table_header(std::string_view(
                                       line_begin, static_cast<std::size_t>(colon - line_begin)))
                 ? LineScan::table_header
                 : LineScan::no_entry;
    }
    char* token_begin;
    char* token_end;
    bool time = find_usual_time_token(colon, line_begin, end_, token_begin, token_end);
    if (!time && usual_nt_clock_at(colon, line_begin)) {
      pos_ = colon + 3;
      if (begin_nt_name()) return LineScan::entry;
      skip_rest_of_line();
      return LineScan::no_entry;
    }
    if (!time) {
      const std::string_view token = token_around(colon, line_begin, token_begin, token_end);
      if (token_end == end_) return LineScan::undecided;
      if (is_end_marker(token)) {
        pos_ = token_end;
        return LineScan::end_marker;
      }
      time = is_time_token(token);
      if (!time && !is_clock_token(token)) {
        p = token_end;
        continue;
      }
    }
    p = token_end;
    // Only a line that begins with a date can be an NT line.
    if (time && !is_digit(*line_begin)) {
      if (take_name_in_chunk(token_end)) return LineScan::entry;
      if (name_follows_in_chunk(token_end)) {
        pos_ = token_end;
        begin_name();
        return LineScan::entry;
      }
    }
    const bool first = token_begin == line_begin;
    char* const previous_end = first ? line_begin : skip_blanks_back(token_begin, line_begin);
    char* const previous_begin = skip_token_bytes_back(previous_end, line_begin);
    const bool second = !first && previous_begin == line_begin;
    const auto after_date = [&] { return is_date_token(token_text(previous_begin, previous_end)); };
    if ((second && after_date()) ||
        (!first && !second && nt_marker_ahead(line_begin, previous_begin, previous_end))) {
      pos_ = token_end;
      if (begin_nt_name()) return LineScan::entry;
      skip_rest_of_line();
      return LineScan::no_entry;
    }
    if (!time && (first || second || !after_date())) continue;
    if (!name_follows_in_chunk(token_end)) return LineScan::undecided;
    pos_ = token_end;
    begin_name();
    return LineScan::entry;
  }
}

/// Reads a line that begins with a blank, whose first token is at pos_, as
/// the records read it: the volume line and the folder headings, which begin
/// with blanks, are never entries, however their words look. A line that
/// runs on beyond the chunk is held for that, up to INDENTED_LINE_LIMIT
/// bytes; the rest of a longer one is read on as its entry's name, or skipped.
ListingReader::LineScan ListingReader::scan_indented_line() {
  // Only a token with a ':' can be a time, a clock or the end marker: a line
  // without such a token holds no entry, whatever it is, and needs no more.
  for (char* p = pos_;;) {
    char* const colon = find_stop(p, ':', '\n', '\r');
    if (colon == end_) break;
    if (*colon != ':') {
      pos_ = colon;
      return LineScan::no_entry;
    }
    char* token_begin;
    char* token_end;
    const std::string_view token = token_around(colon, pos_, token_begin, token_end);
    if (token_end == end_ || is_end_marker(token) || is_time_token(token) ||
        is_clock_token(token)) {
      break;
    }
    p = token_end;
  }
  bool whole;
  const std::string_view words = hold_line(whole);
  return take_held_line(read_indented_entry(words, code_page_), words, whole);
}

/// Holds the line from pos_ to its end: a view into the chunk where it ends
/// there, else a copy of its first INDENTED_LINE_LIMIT bytes, whose end
/// `whole` tells. Moves pos_ to its line end, or past the bytes held.
std::string_view ListingReader::hold_line(bool& whole) {
  char* stop = find_stop(pos_, '\n', '\r', '\r');
  std::string_view words(pos_, static_cast<std::size_t>(stop - pos_));
  whole = true;
  if (stop == end_) {
    // The line runs on beyond the chunk: it is held, up to INDENTED_LINE_LIMIT bytes.
    indented_line_.clear();
    for (;;) {
      const std::size_t room = INDENTED_LINE_LIMIT - indented_line_.size();
      if (static_cast<std::size_t>(stop - pos_) > room) {
        indented_line_.append(pos_, room);
        pos_ += room;
        whole = false;
        break;
      }
      indented_line_.append(pos_, stop);
      pos_ = stop;
      if (stop != end_ || !fill()) break;
      stop = find_stop(pos_, '\n', '\r', '\r');
    }
    words = indented_line_;
  }
  pos_ = whole ? stop : pos_;
  return words;
}

/// Takes what `line`, read from the held `words`, holds: its entry, whose
/// name is a view into them, or its end marker. The rest of a line that is
/// not held whole is read on as its entry's name, or skipped.
ListingReader::LineScan ListingReader::take_held_line(const ListingLine& line,
                                                      std::string_view words, bool whole) {
  if (line.kind == LineKind::end_marker) return LineScan::end_marker;
  if (line.kind != LineKind::entry || (line.named_by_short_name && !whole)) {
    if (!whole) skip_rest_of_line();
    return LineScan::no_entry;
  }
  in_name_ = !whole;
  nul_noted_ = false;
  pending_piece_ = line.name;
  // A name that ends ahead of the line (a table's, without its trailing
  // blanks, or a link's, without its target): the rest of its line is dropped.
  name_cut_ = line.name.data() + line.name.size() != words.data() + words.size();
  if (line.name.find('\0') != std::string_view::npos) note_nul_in_name();
  if (line.named_by_short_name) {
    name_held_.assign(line.short_name);
    if (line.has_short_extension) (name_held_ += '.').append(line.short_extension);
    pending_piece_ = name_held_;
  }
  return LineScan::entry;
}

/// Steps over the line end at pos_ (CR LF, LF or CR); false when no line
/// follows it.
bool ListingReader::step_to_next_line() {
  if (pos_ == end_ && !fill()) return false;
  const bool cr = *pos_ == '\r';
  ++pos_;
  if (cr && (pos_ != end_ || fill()) && *pos_ == '\n') ++pos_;
  return pos_ != end_ || fill();
}

/// Reads on after a table's column header, whose line end is at pos_: the
/// dash line that sets the table's columns, and the table; or else any line,
/// read as the records read it (another column header in turn). Nothing when
/// the scan goes on after them. Kept out of the scan's loop, as it is rare.
[[gnu::noinline]] std::optional<ScanResult> ListingReader::begin_table() {
  for (;;) {
    if (!step_to_next_line()) return std::nullopt;
    bool whole;
    const std::string_view line = hold_line(whole);
    if (whole) table_ = read_table_dashes(line);
    if (table_) {
      table_has_unread_ = false;
      table_heading_ = heading_above(line.data());
      return scan_table();
    }
    if (!whole || !is_table_header(line)) {
      const LineScan scan = take_held_line(read_listing_line(line, code_page_), line, whole);
      if (scan == LineScan::entry) return found_entry();
      if (scan == LineScan::end_marker) return ScanResult::end_marker;
      return std::nullopt;
    }
  }
}

/// Reads a PowerShell table on to its next entry or end marker; nothing once
/// the table has ended. Kept out of the scan's loop, whose every entry would
/// pay for it inlined.
[[gnu::noinline]] std::optional<ScanResult> ListingReader::scan_table() {
  while (table_) {
    const LineScan scan = scan_table_line();
    if (scan == LineScan::entry) return found_entry();
    if (scan == LineScan::end_marker) return ScanResult::end_marker;
  }
  return std::nullopt;
}

/// Reads the next line of a table, whose line before ends at pos_: an entry
/// by the table's columns, or an end marker ahead of the name column; a blank
/// line, or the listing's end, ends the table.
ListingReader::LineScan ListingReader::scan_table_line() {
  if (!step_to_next_line()) {
    table_.reset();
    return LineScan::no_entry;
  }
  const std::size_t line_number = line_number_here();
  bool whole;
  const std::string_view line = hold_line(whole);
  if (is_blank_line(line)) {
    table_.reset();
    if (!whole) skip_rest_of_line();
    return LineScan::no_entry;
  }
  const ListingLine read = read_table_line(line, *table_);
  if (read.kind == LineKind::unread_table_row) {
    if (!table_has_unread_) unread_tables_.push_back({table_heading_, 0, line_number});
    table_has_unread_ = true;
    ++unread_tables_.back().lines;
  }
  return take_held_line(read, line, whole);
}

/// Counts the name being read among those that hold a NUL, once.
void ListingReader::note_nul_in_name() {
  if (nul_noted_) return;
  nul_noted_ = true;
  if (names_with_nul_++ == 0) first_nul_line_ = line_number_here();
}

/// The number of the line at pos_, counted from 1 by the line feeds ahead.
std::size_t ListingReader::line_number_here() {
  if (pos_ > counted_to_) {
    line_feeds_counted_ += static_cast<std::size_t>(std::count(counted_to_, pos_, '\n'));
    counted_to_ = pos_;
  }
  return line_feeds_counted_ + 1;
}

/// The folder that the heading above a table names, where the table's dash
/// line begins at `dash_line` in the chunk and the lines above it, up to the
/// heading, are in the chunk too: its column header, then blank lines; ""
/// otherwise.
std::string ListingReader::heading_above(const char* dash_line) const {
  if (dash_line < chunk_begin_ || dash_line > end_) return {};
  // The line above the one that begins at `begin`, or nullopt at the chunk's start.
  const auto line_above = [this](const char*& begin) -> std::optional<std::string_view> {
    const char* end = begin;
    if (end == chunk_begin_) return std::nullopt;
    if (end[-1] == '\n') --end;
    if (end > chunk_begin_ && end[-1] == '\r') --end;
    const char* start = end;
    while (start > chunk_begin_ && start[-1] != '\n' && start[-1] != '\r') --start;
    if (start == chunk_begin_) return std::nullopt;  // it may begin in the chunk before
    begin = start;
    return std::string_view(start, static_cast<std::size_t>(end - start));
  };
  const char* begin = dash_line;
  if (!line_above(begin)) return {};  // the column header
  while (const std::optional<std::string_view> line = line_above(begin)) {
    if (is_blank_line(*line)) continue;
    const ListingLine heading = read_listing_line(*line, code_page_);
    return heading.kind == LineKind::heading ? std::string(heading.text) : std::string();
  }
  return {};
}

/// True when `colon` is that of a usual NT time right after the line's date,
/// the line that begins at `line_begin`: two digits each side of it, with
/// white space around, within the chunk (03/14/2004  10:30 PM, or 14.03.2004
/// 22:30). A quicker way to the same tests of the clock and the date than
/// finding each token first. False otherwise.
bool ListingReader::usual_nt_clock_at(char* colon, char* line_begin) const {
  char* const clock = colon - 2;
  if (clock - line_begin < 7 || end_ - colon < 4 || !is_white_space(clock[-1]) ||
      !is_white_space(colon[3]) || !is_clock_token(std::string_view(clock, 5))) {
    return false;
  }
  // A date is digits and separators only: a date seen in all that stands
  // ahead of the clock's blanks is the line's first token, without a NUL.
  char* const date_end = skip_blanks_back(clock, line_begin);
  return is_date_token(
      std::string_view(line_begin, static_cast<std::size_t>(date_end - line_begin)));
}

/// True when the token in [marker_begin, marker_end) is an AM or PM marker
/// that stands ahead of the time (오후 10:30), and the line's only token ahead
/// of it, which begins at `line_begin`, is a date: an NT line.
bool ListingReader::nt_marker_ahead(char* line_begin, char* marker_begin, char* marker_end) const {
  if (marker_ahead_of_time(token_text(marker_begin, marker_end)) == 0) return false;
  char* const date_end = skip_blanks_back(marker_begin, line_begin);
  return skip_token_bytes_back(date_end, line_begin) == line_begin &&
         is_date_token(token_text(line_begin, date_end));
}

/// Takes the name that follows the time token ending at `token_end` as one
/// piece, where it is one blank and a name up to its line end, all within the
/// chunk, as on most lines. False, with nothing read, otherwise.
bool ListingReader::take_name_in_chunk(char* token_end) {
  char* const name = token_end + 1;
  if (name >= end_ || class_of(*token_end) != BLANK_BYTE || class_of(*name) != TOKEN_BYTE) {
    return false;
  }
  char* const name_end = find_stop(name, '\n', '\r', '\0');
  if (name_end == end_ || *name_end == '\0') return false;
  pending_piece_ = std::string_view(name, static_cast<std::size_t>(name_end - name));
  pos_ = name_end;
  in_name_ = false;
  return true;
}

/// True when a name follows the time token that ends at `token_end`: a byte
/// other than a blank or a line end, within the chunk.
bool ListingReader::name_follows_in_chunk(char* token_end) {
  char* const name = skip_blanks(token_end, end_);
  return name != end_ && class_of(*name) != LINE_END_BYTE;
}

void ListingReader::add_to_line(std::string_view token) {
  token = token.substr(0, SHORT_NAME_PART_SIZE);
  if (line_.tokens == 0) line_.first = token;
  if (line_.tokens == 1) line_.second = token;
  line_.previous = token;
  ++line_.tokens;
}

/// Copies the line's tokens that the scan still needs out of the chunk or the
/// carried token before either is overwritten.
void ListingReader::pin_line_tokens() {
  const auto pin = [](std::string_view& token, std::string& pinned) {
    if (token.data() == pinned.data()) return;
    pinned.assign(token);
    token = pinned;
  };
  if (line_.tokens > 0) pin(line_.first, pinned_first_);
  if (line_.tokens > 1) pin(line_.second, pinned_second_);
  if (line_.tokens > 0) pin(line_.previous, pinned_previous_);
}

ScanResult ListingReader::found_entry() {
  ++entries_found_;
  return ScanResult::entry;
}

/// Starts the name that follows a time token: the rest of its line after the
/// one blank that ends the time. When only blanks follow up to the line end
/// or the end of the listing, the line is named by its short name instead:
/// its first token, and with four or more tokens ahead of the time (name,
/// extension, size, date) a dot and its second token.
void ListingReader::begin_name() {
  in_name_ = true;
  name_cut_ = nul_noted_ = false;
  pending_piece_.reset();
  // Mostly one blank and the name follow, within the chunk.
  if (end_ - pos_ >= 2 && class_of(pos_[0]) == BLANK_BYTE && class_of(pos_[1]) < BLANK_BYTE) {
    ++pos_;
    return;
  }
  name_held_.clear();
  bool at_separator = true;
  for (;;) {
    if (pos_ == end_ && !fill()) break;
    char* const blanks_end = skip_blanks(pos_, end_);
    char* hold_from = pos_;
    if (at_separator && blanks_end != pos_) {
      ++hold_from;
      at_separator = false;
    }
    if (name_held_.size() + static_cast<std::size_t>(blanks_end - hold_from) > BLANK_RUN_LIMIT) {
      pos_ = hold_from;
      break;
    }
    if (hold_from != blanks_end) name_held_.append(hold_from, blanks_end);
    pos_ = blanks_end;
    if (pos_ != end_) break;
  }
  in_name_ = pos_ != end_ && class_of(*pos_) != LINE_END_BYTE;
  if (!in_name_) {
    name_held_.clear();
    if (line_.tokens > 0) name_held_.assign(line_.first);
    if (line_.tokens >= 4) (name_held_ += '.').append(line_.second);
  }
  pending_piece_ = name_held_;
}

/// Starts the name on an NT line, whose date and time have been read: up to
/// two markers such as PM may follow, then the size or kind, then blanks, and
/// the rest of the line is the name. False when no size or kind follows.
bool ListingReader::begin_nt_name() {
  bool link = false;
  if (char* const name = nt_name_in_window(pos_, end_, link)) {
    pos_ = name;
  } else {
    for (int markers = 0;; ++markers) {
      const std::optional<std::string_view> token = read_token(true);
      if (!token) return false;
      if (is_size_token(*token)) break;
      if (is_kind_token(*token)) {
        link = is_link_kind(*token);
        break;
      }
      if (markers == 2) return false;
    }
    // NT pads its columns with spaces, so the name's own leading blanks are dropped too.
    for (pos_ = skip_blanks(pos_, end_); pos_ == end_ && fill();) pos_ = skip_blanks(pos_, end_);
  }
  in_name_ = true;
  name_cut_ = nul_noted_ = false;
  pending_piece_.reset();
  if (link) hold_link_name();
  return true;
}

void ListingReader::skip_rest_of_line() {
  in_name_ = true;
  name_cut_ = true;
  pending_piece_.reset();
  while (read_line_piece()) {
  }
}

/// Holds the name of a link whole, up to LINK_NAME_LIMIT bytes, to cut the
/// link's target off its end.
void ListingReader::hold_link_name() {
  name_held_.clear();
  while (name_held_.size() < LINK_NAME_LIMIT) {
    const std::optional<std::string_view> piece = read_line_piece();
    if (!piece) {
      name_held_.resize(std::min(name_held_.size(), link_target_start(name_held_, code_page_)));
      break;
    }
    name_held_.append(*piece);
  }
  pending_piece_ = name_held_;
}

/// The next piece of a name that runs to the line end, which stays unread.
std::optional<std::string_view> ListingReader::read_line_piece() {
  while (in_name_) {
    if (pos_ == end_ && !fill()) break;
    char* const start = pos_;
    char* const stop = find_stop(pos_, '\n', '\r', '\0');
    // A NUL stays in the name, which the page writes as the replacement character.
    const bool at_nul = stop != end_ && *stop == '\0';
    if (at_nul && !name_cut_) note_nul_in_name();
    pos_ = at_nul ? stop + 1 : stop;
    if (stop != end_ && !at_nul) in_name_ = false;
    if (!name_cut_ && pos_ != start) {
      return std::string_view(start, static_cast<std::size_t>(pos_ - start));
    }
  }
  in_name_ = false;
  return std::nullopt;
}
