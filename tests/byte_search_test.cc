#include "platform/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every range length up to a few blocks, at every start within a block, with
// the byte sought at every place, or nowhere: the blocks, the overlapping last
// block and the byte-by-byte search must all agree with a plain reading.
TEST(ByteSearch, FindsTheFirstOfThreeBytesAnywhere) {
  const std::string text(80, '.');
  for (std::size_t start = 0; start < 16; ++start) {
    for (std::size_t size = 0; start + size <= text.size(); ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        for (char sought : {'a', 'b', 'c'}) {
          std::string range = text.substr(start, size);
          if (at < size) range[at] = sought;
          if (at + 1 < size) range[at + 1] = 'a';  // a later find changes nothing
          const char* found = find_first_of(range.data(), range.data() + size, 'a', 'b', 'c');
          ASSERT_EQ(found - range.data(), static_cast<std::ptrdiff_t>(at))
              << start << " " << size << " " << at << " " << sought;
        }
      }
    }
  }
}

// A NUL or a byte from 0x80 on, at every place of every range length up to
// a few words, or nowhere: the words, the overlapping last word and the
// bytes of a short range must all find it, and the plain run end at it (the
// ASCII run only at a byte from 0x80 on).
TEST(ByteSearch, TellsAsciiWithoutNulAtEveryLength) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      for (const char odd : {'\0', '\x80', '\xFF'}) {
        std::string range(size, '~');
        if (at < size) range[at] = odd;
        ASSERT_EQ(is_ascii_without_nul(range.data(), range.data() + size), at == size)
            << size << " " << at << " " << static_cast<int>(odd);
        ASSERT_EQ(plain_ascii_run(range.data(), range.data() + size), at)
            << size << " " << at << " " << static_cast<int>(odd);
        ASSERT_EQ(ascii_run(range.data(), range.data() + size), odd == '\0' ? size : at)
            << size << " " << at << " " << static_cast<int>(odd);
      }
    }
  }
}

// Every byte value at every place of a block, whichever bytes stand beside
// it: each class of bytes has its bit for exactly its own bytes.
TEST(ByteSearch, TellsEachClassOfBytesInABlock) {
  struct ByteClass {
    const char* what;
    unsigned (*bits)(const char*);
    bool (*holds)(unsigned char);
  };
  const ByteClass classes[] = {
      {"blanks", blank_bits,
       [](unsigned char c) { return c == '\t' || c == '\v' || c == '\f' || c == ' '; }},
      {"digits", digit_bits, [](unsigned char c) { return c >= '0' && c <= '9'; }},
      {"separators", [](const char* p) { return bits_of(p, ',', '.', '\''); },
       [](unsigned char c) { return c == ',' || c == '.' || c == '\''; }},
      {"markup and NUL", markup_or_nul_bits,
       [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c == 0; }},
      {"markup, NUL and high bytes", markup_nul_or_high_bits,
       [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c == 0 || c >= 0x80; }},
      {"markup, control and high bytes", markup_control_or_high_bits,
       [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c < 0x20 || c >= 0x7F; }},
  };
  for (const ByteClass& byte_class : classes) {
    for (int value = 0; value < 256; ++value) {
      const unsigned char byte = static_cast<unsigned char>(value);
      for (std::size_t at = 0; at < 16; ++at) {
        for (const char beside : {'x', '\n', ' ', '5', ',', '<', '\x80'}) {
          std::string block(16, beside);
          block[at] = static_cast<char>(byte);
          unsigned expected = 0;
          for (std::size_t i = 0; i < 16; ++i) {
            if (byte_class.holds(static_cast<unsigned char>(block[i]))) expected |= 1u << i;
          }
          ASSERT_EQ(byte_class.bits(block.data()), expected)
              << byte_class.what << " " << value << " " << at << " " << static_cast<int>(beside);
        }
      }
    }
  }
}

}  // namespace
