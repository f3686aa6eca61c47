#include "listing/listing_tokens.h"

#include <cstring>

#include "platform/byte_search.h"
#include "text/code_page.h"

namespace {

/// The size of the digit-group separator that `text` begins with, 0 for none.
std::size_t group_separator_size(std::string_view text) {
  const char first = text[0];
  if (first == ',' || first == '.' || first == '\'') return 1;
  if (static_cast<unsigned char>(first) < 0xA0) return 0;
  for (std::string_view separator : {"\xE2\x80\xAF", "\xC2\xA0", "\xFF", "\xA0"}) {
    if (text.substr(0, separator.size()) == separator) return separator.size();
  }
  return 0;
}

}  // namespace

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view before_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::size_t link_target_start(std::string_view name, const CodePage& code_page) {
  if (name.empty() || name.back() != ']') return std::string_view::npos;
  // The "]" may be the second byte of a pair; a blank never is, so the " ["
  // ahead of a target always stands for itself.
  CharacterDecoder characters(code_page);
  for (const char c : name.substr(0, name.size() - 1))
    characters.take(static_cast<unsigned char>(c));
  if (characters.in_sequence() && characters.take(']').count == 1) return std::string_view::npos;
  return name.rfind(" [");
}

bool is_link_kind(std::string_view kind) {
  return kind == "<JUNCTION>" || kind == "<SYMLINK>" || kind == "<SYMLINKD>";
}

bool is_time_token(std::string_view token) {
  const std::size_t n = token.size();
  return n >= 5 && n <= 7 && token[n - 4] == ':' && (token[n - 1] == 'a' || token[n - 1] == 'p');
}

bool is_end_marker(std::string_view token) {
  return token.size() >= END_MARKER.size() &&
         std::memcmp(token.data(), END_MARKER.data(), END_MARKER.size()) == 0;
}

bool is_size_token(std::string_view token) {
  const std::size_t size = token.size();
  if (size >= TOKEN_HEAD_SIZE || size == 0 || !is_digit(token[0]) || !is_digit(token.back())) {
    return false;
  }
  // Mostly digits and separators of one byte, none beside another, in at
  // most 16 bytes (4,523,008): told from their bits all at once. Any other
  // token is read by its groups.
  if (size <= 16) {
    char block[16] = {};
    std::memcpy(block, token.data(), size);
    const unsigned separators = bits_of(block, ',', '.', '\'');
    const unsigned in_token = (1u << size) - 1;
    if (((digit_bits(block) | separators) & in_token) == in_token &&
        (separators & separators >> 1) == 0) {
      return true;
    }
  }
  // Groups of digits, one separator between each two; the last byte is a
  // digit, so a separator is always followed by a byte.
  for (std::size_t at = 1;;) {
    while (at != size && is_digit(token[at])) ++at;
    if (at == size) return true;
    const std::size_t separator = group_separator_size(token.substr(at));
    if (separator == 0 || !is_digit(token[at + separator])) return false;
    at += separator + 1;
  }
}

bool is_kind_token(std::string_view token) {
  return token.size() >= 2 && token.size() < TOKEN_HEAD_SIZE && token.front() == '<' &&
         token.back() == '>';
}
