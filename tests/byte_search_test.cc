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

// Every byte value at every place of a block: the blanks are tab, VT, FF and
// space, and no line end, whichever bytes stand beside them.
TEST(ByteSearch, TellsTheBlanksOfABlock) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const bool blank = byte == '\t' || byte == '\v' || byte == '\f' || byte == ' ';
    for (std::size_t at = 0; at < 16; ++at) {
      for (const char beside : {'x', '\n', ' '}) {
        std::string block(16, beside);
        block[at] = byte;
        const unsigned others = beside == ' ' ? 0xFFFFu & ~(1u << at) : 0;
        ASSERT_EQ(blank_bits(block.data()), (blank ? 1u << at : 0) | others)
            << value << " " << at << " " << static_cast<int>(beside);
      }
    }
  }
}

}  // namespace
