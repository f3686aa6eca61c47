#include "listing/listing_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_source.h"

namespace {

/// U+00E9, U+4E2D and U+1F3B7 among ASCII lines, in UTF-8, and the same text
/// in UTF-16 of either byte order, with its byte-order mark.
const std::string TEXT_UTF8 = "a \xC3\xA9 b\r\n\xE4\xB8\xAD \xF0\x9F\x8E\xB7 c\r\n";

std::string utf16_of_text(bool big_endian) {
  const unsigned units[] = {'a', ' ',    0xE9,   ' ', 'b', '\r', '\n', 0x4E2D,
                            ' ', 0xD83C, 0xDFB7, ' ', 'c', '\r', '\n'};
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Each read of a UTF-16 listing's text is filled but at its end, however few
// bytes each read of the source gives, so that its chunks end where those of
// the same text in 8 bits do: a character may run across two reads.
TEST(DecodedListing, EachReadOfUtf16TextIsFilledButAtItsEnd) {
  std::string long_text;
  for (int i = 0; i < 2000; ++i) long_text += TEXT_UTF8;
  for (const bool big_endian : {false, true}) {
    std::string listing = utf16_of_text(big_endian);
    for (int i = 1; i < 2000; ++i) listing += utf16_of_text(big_endian).substr(2);
    for (const std::size_t most_per_read : {0, 1, 3, 4096}) {
      for (const std::size_t size : {1, 7, 16, 100, 16384}) {
        const std::string label = std::string(big_endian ? "BE" : "LE") + ", source reads of " +
                                  std::to_string(most_per_read) + ", reads of " +
                                  std::to_string(size);
        DecodedListing text(MemorySource{listing, most_per_read});
        const ChunkPreparer no_preparing = [](char*, std::size_t) {};
        std::string read;
        std::string chunk(size, '\0');
        std::ptrdiff_t count;
        while ((count = text.read(chunk.data(), size, nullptr, no_preparing)) > 0) {
          read.append(chunk.data(), static_cast<std::size_t>(count));
          if (read.size() < long_text.size()) {
            ASSERT_EQ(static_cast<std::size_t>(count), size) << label;
          }
        }
        EXPECT_EQ(count, 0) << label;
        EXPECT_EQ(read, long_text) << label;
      }
    }
  }
}

}  // namespace
