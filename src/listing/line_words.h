// The words of a listing line as every dialect's rules see them: blanks are
// tab, vertical tab, form feed and space; a word's text ends at its NUL.
#ifndef CDLISTPAGE_LISTING_LINE_WORDS_H_
#define CDLISTPAGE_LISTING_LINE_WORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "listing/listing_tokens.h"

namespace line_words {

constexpr std::array<bool, 256> make_blanks() {
  std::array<bool, 256> blanks{};
  for (const unsigned char c : {'\t', '\v', '\f', ' '}) blanks[c] = true;
  return blanks;
}
constexpr std::array<bool, 256> BLANKS = make_blanks();

}  // namespace line_words

/// True for a blank between the words of a line.
inline bool is_blank(char c) {
  return line_words::BLANKS[static_cast<unsigned char>(c)];
}

namespace line_words {

/// Skips to the end of the word at `p`, setting `nul` where it holds a NUL:
/// eight bytes at a time up to the first one below 0x21, where a blank or
/// NUL may be, then byte by byte.
inline const char* skip_word_bytes(const char* p, const char* end, bool& nul) {
  constexpr std::uint64_t EACH_BYTE = 0x0101010101010101u;
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, 8);
    if ((word - 0x21 * EACH_BYTE) & ~word & (0x80 * EACH_BYTE)) break;
  }
  for (; p != end && !is_blank(*p); ++p) nul |= *p == '\0';
  return p;
}

}  // namespace line_words

/// The text from its first character that is no blank.
std::string_view after_blanks(std::string_view text);

/// The text without the blanks at its end.
std::string_view without_trailing_blanks(std::string_view text);

/// A walk over the words of a line.
struct LineWords {
  std::string_view line;
  std::size_t at = 0;  // where the walk stands in the line

  /// Steps over the blanks at `at`.
  void skip_blanks();

  /// The next word as the token tests see it (up to its NUL, at most
  /// TOKEN_HEAD_SIZE bytes); false at the line's end. Inline, as it is called
  /// for every word of every line.
  bool next(std::string_view& word) {
    const char* p = line.data() + at;
    const char* const end = line.data() + line.size();
    while (p != end && is_blank(*p)) ++p;
    const char* const start = p;
    bool nul = false;
    p = line_words::skip_word_bytes(p, end, nul);
    at = static_cast<std::size_t>(p - line.data());
    if (start == end) return false;
    word = std::string_view(start, static_cast<std::size_t>(p - start));
    if (nul) word = before_nul(word);
    word = word.substr(0, TOKEN_HEAD_SIZE);
    return true;
  }

  /// The line from where the walk stands.
  std::string_view rest() const { return line.substr(at); }
};

#endif  // CDLISTPAGE_LISTING_LINE_WORDS_H_
