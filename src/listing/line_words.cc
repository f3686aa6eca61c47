#include "listing/line_words.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "listing/listing_tokens.h"

namespace {

constexpr std::array<bool, 256> make_blanks() {
  std::array<bool, 256> blanks{};
  for (const unsigned char c : {'\t', '\v', '\f', ' '}) blanks[c] = true;
  return blanks;
}
constexpr std::array<bool, 256> BLANKS = make_blanks();

/// Skips to the end of the word at `p`, setting `nul` where it holds a NUL:
/// eight bytes at a time up to the first one below 0x21, where a blank or
/// NUL may be, then byte by byte.
const char* skip_word_bytes(const char* p, const char* end, bool& nul) {
  constexpr std::uint64_t EACH_BYTE = 0x0101010101010101u;
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, 8);
    if ((word - 0x21 * EACH_BYTE) & ~word & (0x80 * EACH_BYTE)) break;
  }
  for (; p != end && !is_blank(*p); ++p) nul |= *p == '\0';
  return p;
}

}  // namespace

bool is_blank(char c) {
  return BLANKS[static_cast<unsigned char>(c)];
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

void LineWords::skip_blanks() {
  while (at < line.size() && is_blank(line[at])) ++at;
}

bool LineWords::next(std::string_view& word) {
  const char* p = line.data() + at;
  const char* const end = line.data() + line.size();
  while (p != end && is_blank(*p)) ++p;
  const char* const start = p;
  bool nul = false;
  p = skip_word_bytes(p, end, nul);
  at = static_cast<std::size_t>(p - line.data());
  if (start == end) return false;
  word = std::string_view(start, static_cast<std::size_t>(p - start));
  if (nul) word = before_nul(word);
  word = word.substr(0, TOKEN_HEAD_SIZE);
  return true;
}
