#include "listing_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

/// The six bytes that separate tokens: tab, LF, VT, FF, CR and space. Every
/// other byte, NUL and 0x80 to 0xFF included, belongs to tokens.
constexpr std::array<bool, 256> make_white_space_table() {
  std::array<bool, 256> table{};
  for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '})
    table[c] = true;
  return table;
}
constexpr std::array<bool, 256> WHITE_SPACE = make_white_space_table();

bool is_white_space(char c) {
  return WHITE_SPACE[static_cast<unsigned char>(c)];
}

const char* skip_white_space(const char* p, const char* end) {
  while (p != end && is_white_space(*p))
    ++p;
  return p;
}

const char* skip_token_bytes(const char* p, const char* end) {
  while (p != end && !is_white_space(*p))
    ++p;
  return p;
}

const char* find_byte(const char* p, const char* end, char byte) {
  const void* found = std::memchr(p, byte, static_cast<std::size_t>(end - p));
  return found ? static_cast<const char*>(found) : end;
}

/// The part of a token or name that is used: a NUL ends it.
std::string_view before_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

constexpr char CTRL_Z = '\x1a';

}  // namespace

ListingReader::ListingReader(ListingSource source, std::size_t chunk_size)
    : source_(std::move(source)),
      chunk_size_(std::max<std::size_t>(chunk_size, 1)),
      chunk_(new char[chunk_size_]) {}

/// Reads the next chunk; false at the end of the listing or when reading failed.
/// Only called once the chunk is used up.
bool ListingReader::fill() {
  if (source_done_) return false;
  std::ptrdiff_t size = source_(chunk_.get(), chunk_size_);
  if (size <= 0) {
    source_done_ = true;
    failed_ = size < 0;
    return false;
  }
  const char* data = chunk_.get();
  // The first Ctrl-Z ends the listing: it and every byte after it are dropped.
  const char* ctrl_z = find_byte(data, data + size, CTRL_Z);
  if (ctrl_z != data + size) {
    source_done_ = true;
    size = ctrl_z - data;
    if (size == 0) return false;
  }
  pos_ = data;
  end_ = data + size;
  next_lf_ = next_cr_ = nullptr;
  return true;
}

std::optional<std::string_view> ListingReader::read_token() {
  for (pos_ = skip_white_space(pos_, end_); pos_ == end_; pos_ = skip_white_space(pos_, end_)) {
    if (!fill()) return std::nullopt;
  }
  const char* start = pos_;
  pos_ = skip_token_bytes(pos_, end_);
  std::string_view token(start, static_cast<std::size_t>(pos_ - start));
  if (pos_ == end_) {
    // The token may go on in the next chunk: keep its head, drop the rest.
    carry_.assign(token.substr(0, TOKEN_HEAD_SIZE));
    while (pos_ == end_ && fill()) {
      start = pos_;
      pos_ = skip_token_bytes(pos_, end_);
      const auto piece_size = static_cast<std::size_t>(pos_ - start);
      carry_.append(start, std::min(piece_size, TOKEN_HEAD_SIZE - carry_.size()));
    }
    token = carry_;
  }
  return before_nul(token).substr(0, TOKEN_HEAD_SIZE);
}

void ListingReader::skip_character() {
  if (pos_ == end_ && !fill()) return;
  if (*pos_++ != '\r') return;
  if (pos_ == end_ && !fill()) return;
  if (*pos_ == '\n') ++pos_;
}

/// The first LF or CR at or after pos_ in the chunk, or end_. Each search
/// result is kept until pos_ passes it, so a chunk is searched once for each.
const char* ListingReader::find_line_end() {
  if (next_lf_ == nullptr || next_lf_ < pos_) next_lf_ = find_byte(pos_, end_, '\n');
  if (next_cr_ == nullptr || next_cr_ < pos_) next_cr_ = find_byte(pos_, end_, '\r');
  return std::min(next_lf_, next_cr_);
}

std::string_view ListingReader::read_line() {
  carry_.clear();
  for (;;) {
    if (pos_ == end_ && !fill()) return before_nul(carry_);
    const char* line_end = find_line_end();
    std::string_view piece(pos_, static_cast<std::size_t>(line_end - pos_));
    if (line_end != end_) {
      // The LF of a CR LF pair stays unread; the next token read skips it.
      pos_ = line_end + 1;
      if (carry_.empty()) return before_nul(piece);
      carry_.append(piece);
      return before_nul(carry_);
    }
    carry_.append(piece);
    pos_ = end_;
  }
}

ScanResult scan_for_entry(ListingReader& listing) {
  while (std::optional<std::string_view> token = listing.read_token()) {
    if (is_end_marker(*token)) return ScanResult::end_marker;
    if (is_time_token(*token)) return ScanResult::time_token;
  }
  return ScanResult::no_further_token;
}

std::string_view read_entry_name(ListingReader& listing) {
  listing.skip_character();
  return listing.read_line();
}

bool is_time_token(std::string_view token) {
  const std::size_t n = token.size();
  return n >= 5 && n <= 7 && token[n - 4] == ':' && (token[n - 1] == 'a' || token[n - 1] == 'p');
}

bool is_end_marker(std::string_view token) {
  return token.substr(0, 7) == "listed:";
}
