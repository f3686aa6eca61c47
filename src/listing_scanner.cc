#include "listing_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

/// How the scan sees each byte. The six white-space bytes (tab, LF, VT, FF, CR
/// and space) separate tokens; every other byte, 0x80 to 0xFF included,
/// belongs to a token. A NUL belongs to its token too, but ends the part of it
/// that the token tests see.
enum ByteClass : unsigned char { TOKEN_BYTE, WHITE_SPACE_BYTE, NUL_BYTE };

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) classes[c] = WHITE_SPACE_BYTE;
  classes[0] = NUL_BYTE;
  return classes;
}
constexpr std::array<ByteClass, 256> BYTE_CLASSES = make_byte_classes();

ByteClass class_of(char c) {
  return BYTE_CLASSES[static_cast<unsigned char>(c)];
}

// The scan loops place a stop byte at `end` first, so that they need no bounds
// test on every byte.

char* skip_white_space(char* p, char* end) {
  *end = 'x';
  while (class_of(*p) == WHITE_SPACE_BYTE) ++p;
  return p;
}

/// Skips to the end of the token.
char* skip_token_bytes(char* p, char* end) {
  *end = ' ';
  while (class_of(*p) != WHITE_SPACE_BYTE) ++p;
  return p;
}

/// Skips to the end of the token or to a NUL in it, whichever comes first.
char* skip_plain_token_bytes(char* p, char* end) {
  *end = ' ';
  while (class_of(*p) == TOKEN_BYTE) ++p;
  return p;
}

char* find_byte(char* p, char* end, char byte) {
  void* found = std::memchr(p, byte, static_cast<std::size_t>(end - p));
  return found ? static_cast<char*>(found) : end;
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
      chunk_(new char[chunk_size_ + 1]),
      pos_(chunk_.get()),
      end_(chunk_.get()) {}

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
  char* data = chunk_.get();
  // The first Ctrl-Z ends the listing: it and every byte after it are dropped.
  char* ctrl_z = find_byte(data, data + size, CTRL_Z);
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
  char* start = pos_;
  pos_ = skip_plain_token_bytes(pos_, end_);
  if (pos_ != end_ && class_of(*pos_) == WHITE_SPACE_BYTE) {
    return std::string_view(start, std::min<std::size_t>(pos_ - start, TOKEN_HEAD_SIZE));
  }
  return read_token_rest(start);
}

/// Finishes a token that holds a NUL or runs into the end of the chunk, and so
/// perhaps on into the next ones: keeps its head and drops the rest.
std::string_view ListingReader::read_token_rest(const char* start) {
  pos_ = skip_token_bytes(pos_, end_);
  carry_.assign(start, std::min<std::size_t>(pos_ - start, TOKEN_HEAD_SIZE));
  while (pos_ == end_ && fill()) {
    start = pos_;
    pos_ = skip_token_bytes(pos_, end_);
    carry_.append(start, std::min<std::size_t>(pos_ - start, TOKEN_HEAD_SIZE - carry_.size()));
  }
  return before_nul(carry_);
}

void ListingReader::skip_character() {
  if (pos_ == end_ && !fill()) return;
  if (*pos_++ != '\r') return;
  if (pos_ == end_ && !fill()) return;
  if (*pos_ == '\n') ++pos_;
}

/// The first LF or CR at or after pos_ in the chunk, or end_. Each search
/// result is kept until pos_ passes it, so a chunk is searched once for each.
char* ListingReader::find_line_end() {
  if (next_lf_ == nullptr || next_lf_ < pos_) next_lf_ = find_byte(pos_, end_, '\n');
  if (next_cr_ == nullptr || next_cr_ < pos_) next_cr_ = find_byte(pos_, end_, '\r');
  return std::min(next_lf_, next_cr_);
}

void ListingReader::begin_name() {
  skip_character();
  in_name_ = true;
  name_cut_ = false;
}

std::optional<std::string_view> ListingReader::read_name_piece() {
  while (in_name_) {
    if (pos_ == end_ && !fill()) break;
    char* const start = pos_;
    char* const line_end = find_line_end();
    pos_ = line_end;
    if (line_end != end_) {
      ++pos_;
      in_name_ = false;
    }
    if (name_cut_) continue;
    char* const text_end = find_byte(start, line_end, '\0');
    name_cut_ = text_end != line_end;
    if (text_end != start)
      return std::string_view(start, static_cast<std::size_t>(text_end - start));
  }
  in_name_ = false;
  return std::nullopt;
}

ScanResult scan_for_entry(ListingReader& listing) {
  while (listing.read_name_piece()) {
  }
  while (std::optional<std::string_view> token = listing.read_token()) {
    if (is_end_marker(*token)) return ScanResult::end_marker;
    if (is_time_token(*token)) {
      listing.begin_name();
      return ScanResult::time_token;
    }
  }
  return ScanResult::no_further_token;
}

bool is_time_token(std::string_view token) {
  const std::size_t n = token.size();
  return n >= 5 && n <= 7 && token[n - 4] == ':' && (token[n - 1] == 'a' || token[n - 1] == 'p');
}

bool is_end_marker(std::string_view token) {
  return token.substr(0, 7) == "listed:";
}
