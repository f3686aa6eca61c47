#include "listing/utf16_listing_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "classic_scans.h"
#include "text/utf16.h"

namespace {

using namespace std::string_literals;

/// The code units `units` as the bytes of UTF-16.
std::string utf16_bytes(const std::vector<unsigned>& units, bool big_endian) {
  std::string bytes;
  for (const unsigned unit : units) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

/// The code units of ASCII text.
std::vector<unsigned> ascii_units(std::string_view text) {
  return std::vector<unsigned>(text.begin(), text.end());
}

/// `bytes` of UTF-16 decoded front to back in one go, as a listing read as a
/// stream is.
std::string decoded_whole(const std::string& bytes, bool big_endian) {
  Utf16Decoder decoder(big_endian);
  std::string text(Utf16Decoder::most_text(bytes.size()), '\0');
  const char* in = bytes.data();
  char* end =
      decoder.decode(in, bytes.data() + bytes.size(), text.data(), text.data() + text.size());
  text.resize(static_cast<std::size_t>(decoder.finish(end) - text.data()));
  return text;
}

/// No byte of a listing whose reads fail from here.
constexpr std::uint64_t NO_FAILURE = UINT64_MAX;

/// A positioned read of `bytes` that fails from byte `failing_from` on.
PositionedRead read_of(const std::string& bytes, const std::uint64_t& failing_from = NO_FAILURE) {
  return [&bytes, &failing_from](char* buffer, std::size_t size, std::uint64_t at,
                                 int& error) -> std::ptrdiff_t {
    if (at + size > failing_from) {
      error = EIO;
      return -1;
    }
    if (at >= bytes.size()) return 0;
    // A read gives at most 5 bytes, as a read of the system may give fewer.
    const std::size_t count = std::min({size, bytes.size() - at, std::size_t{5}});
    std::memcpy(buffer, bytes.data() + at, count);
    return static_cast<std::ptrdiff_t>(count);
  };
}

/// Every read of `bytes`' text, from every offset, gives the text decoded
/// front to back, whatever the blocks' size.
TEST(Utf16ListingText, EveryReadGivesTheTextDecodedFrontToBack) {
  const unsigned high = 0xD83C, low = 0xDFB7;  // U+1F3B7
  struct Case {
    const char* what;
    std::vector<unsigned> units;
    bool odd_byte;  // a byte left over after the units
  };
  std::vector<unsigned> pairs = ascii_units("a 10:30p ");
  for (int i = 0; i < 7; ++i) pairs.insert(pairs.end(), {high, low, 'x'});
  const std::vector<Case> cases = {
      {"ASCII", ascii_units("a 10:30p Song\r\nb 9:05a B\r\n"), false},
      {"surrogate pairs at every place", pairs, false},
      {"beyond ASCII in the BMP", {'a', 0xE9, 0x4E2D, 0x7F, 0x80, 0xFFFF, '\n'}, false},
      {"lone surrogates", {'a', high, 'b', low, 'c', high, high, low, low, high}, false},
      {"a high surrogate and a byte left over", {'a', 'b', high}, true},
      {"a byte left over", ascii_units("abc"), true},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    for (const bool big_endian : {false, true}) {
      std::string bytes = utf16_bytes(c.units, big_endian);
      if (c.odd_byte) bytes += 'A';
      const std::string expected = decoded_whole(bytes, big_endian);
      for (const std::size_t block_size : {2, 4, 6, 8, 16384}) {
        const std::string label = std::string(c.what) + (big_endian ? " BE" : " LE") +
                                  ", blocks of " + std::to_string(block_size);
        Utf16ListingText text(read_of(bytes), bytes.size(), big_endian, 0, block_size);
        int error = 0;
        ASSERT_TRUE(text.survey(error)) << label;
        ASSERT_EQ(text.size(), expected.size()) << label;
        for (std::size_t at = 0; at <= expected.size(); ++at) {
          for (const std::size_t count : {1, 3, 7, 1000}) {
            std::string got(count, '\0');
            const std::ptrdiff_t read = text.read_at(got.data(), count, at, error);
            ASSERT_GE(read, 0) << label;
            got.resize(static_cast<std::size_t>(read));
            ASSERT_EQ(got, expected.substr(at, count)) << label << ", at " << at;
          }
        }
      }
    }
  }
}

TEST(Utf16ListingText, AReadThatFailsIsTold) {
  const std::string bytes = utf16_bytes(ascii_units(std::string(100, 'a')), false);
  std::uint64_t failing_from = 150;
  Utf16ListingText text(read_of(bytes, failing_from), bytes.size(), false, 0, 16);
  int error = 0;
  EXPECT_FALSE(text.survey(error));
  EXPECT_EQ(error, EIO);
  // Surveyed whole, then read where it fails from its 150th byte on.
  failing_from = NO_FAILURE;
  error = 0;
  ASSERT_TRUE(text.survey(error));
  failing_from = 150;
  char buffer[20];
  EXPECT_EQ(text.read_at(buffer, sizeof buffer, 10, error), 20);
  EXPECT_EQ(std::string(buffer, 20), std::string(20, 'a'));
  EXPECT_EQ(text.read_at(buffer, sizeof buffer, 70, error), -1);
  EXPECT_EQ(error, EIO);
}

/// The classic page of a UTF-16 listing scanned in parts of its decoded text
/// is the page of that text scanned front to back, its warnings too.
TEST(Utf16ListingText, ItsPartsGiveThePageOfTheTextDecodedFrontToBack) {
  const std::string folder =
      " Directory of D:\\Jazz\r\n\r\n03/14/2004  10:30 PM    <DIR>          .\r\n"
      "03/14/2004  10:30 PM         4,523,008 Blue \xF0\x9F\x8E\xB7.mp3\r\n"
      "ABC      MP3     1,024  07-04-99  8:15p Caf\xC3\xA9 N\x00l.mp3\n"s
      "               1 File(s)      4,523,008 bytes\r\n\r\n";
  std::string listing = " Volume in drive D is MUSIC\r\n\r\n";
  for (int i = 0; i < 30; ++i) listing += folder;
  listing +=
      "\r\n    Directory: D:\\Music\r\n\r\n"
      "Mode                 LastWriteTime         Length Name\r\n"
      "----                 -------------         ------ ----\r\n"
      "-a---          3/14/2004  not a time      4523008 Odd.mp3\r\n\r\n";
  for (int i = 0; i < 5; ++i) listing += folder;
  listing += "\x1a" + folder;
  // The listing in UTF-16: its UTF-8 decoded by hand, one character at a time.
  std::vector<unsigned> units;
  for (std::size_t i = 0; i < listing.size();) {
    const unsigned char c = static_cast<unsigned char>(listing[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) character = character << 6 | (listing[i + k] & 0x3F);
    i += static_cast<std::size_t>(length);
    if (character < 0x10000) {
      units.push_back(character);
    } else {
      units.push_back(0xD800 + ((character - 0x10000) >> 10));
      units.push_back(0xDC00 + ((character - 0x10000) & 0x3FF));
    }
  }
  const ClassicNames names{CodePage{CodePage::Kind::utf8, nullptr}, std::nullopt};
  for (const bool big_endian : {false, true}) {
    const std::string bytes = utf16_bytes(units, big_endian);
    ASSERT_EQ(decoded_whole(bytes, big_endian), listing);
    for (const std::size_t block_size : {6, 64, 1000}) {
      ClassicParts parts;
      parts.part_size = 300;
      parts.first_chunk_size = 64;
      parts.chunk_size = 256;
      Utf16ListingText text(read_of(bytes), bytes.size(), big_endian, 0, block_size);
      int error = 0;
      ASSERT_TRUE(text.survey(error));
      ScannedPage page;
      {
        PageStream out(sink_into(page.lines));
        write_classic_parts(
            [&text](char* buffer, std::size_t size, std::uint64_t at, int& failure) {
              return text.read_at(buffer, size, at, failure);
            },
            text.size(), out, names, parts, page.scan);
        out.flush();
      }
      const ScannedPage whole = scanned_whole(listing, names, parts);
      EXPECT_EQ(described(page), described(whole))
          << (big_endian ? "BE" : "LE") << ", blocks of " << block_size;
      EXPECT_EQ(whole.scan.entries, 3u * 35);
      EXPECT_EQ(whole.scan.unread_tables.size(), 1u);
    }
  }
}

}  // namespace
