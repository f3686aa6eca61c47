#include "listing_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

/// Hands out `text` front to back, as a file would; counts what it handed out.
struct MemorySource {
  std::string text;
  std::size_t taken = 0;

  std::ptrdiff_t operator()(char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, text.size() - taken);
    std::memcpy(buffer, text.data() + taken, count);
    taken += count;
    return static_cast<std::ptrdiff_t>(count);
  }
};

/// The whole entry name, from its pieces.
std::string read_entry_name(ListingReader& reader) {
  std::string name;
  while (std::optional<std::string_view> piece = reader.read_name_piece()) name += *piece;
  return name;
}

/// The entry names the scanner finds in `listing`, in order.
std::vector<std::string> entries_of(const std::string& listing, std::size_t chunk_size) {
  ListingReader reader(MemorySource{listing}, chunk_size);
  std::vector<std::string> names;
  while (scan_for_entry(reader) == ScanResult::time_token) names.push_back(read_entry_name(reader));
  EXPECT_FALSE(reader.failed());
  return names;
}

using Entries = std::vector<std::string>;

struct ListingCase {
  const char* what;
  std::string listing;
  Entries entries;
};

const std::string LONG_NAME =
    "A very long name " + std::string(300, 'x') + " 9:05a listed: end.mp3";

const ListingCase LISTING_CASES[] = {
    {"a dir line",
     "SONGON~1 MP3     4,523,008  03-14-99 10:30p Song One.mp3\r\n",
     {"Song One.mp3"}},
    {"a dir /s listing",
     "\r\n Volume in drive D is MP3_CD\r\n Directory of D:\\\r\n\r\n"
     "ROCK           <DIR>        03-14-99 10:30p Rock\r\n"
     "README   TXT         1,234  03-14-99  9:05a readme.txt\r\n"
     "         1 file(s)          1,234 bytes\r\n\r\n Directory of D:\\ROCK\r\n\r\n"
     ".              <DIR>        03-14-99 10:30p .\r\n"
     "SONGON~1 MP3     4,523,008  03-14-99 12:01a Song One.mp3\r\n"
     "     Total files listed:\r\n         2 file(s)  4,524,242 bytes\r\n"
     "OTHER    MP3         1,000  03-14-99 10:30p After the end.mp3\r\n",
     {"Rock", "readme.txt", ".", "Song One.mp3"}},
    {"LF line ends read like CR LF", "a 10:30p One\nb 9:05a Two\n", {"One", "Two"}},
    {"CR LF line ends", "a 10:30p One\r\nb 9:05a Two\r\n", {"One", "Two"}},
    {"lone CR line ends", "a 10:30p One\rb 9:05a Two\r", {"One", "Two"}},
    {"CR CR LF ends a name", "a 10:30p One\r\r\nb 9:05a Two", {"One", "Two"}},
    {"a CR as the last byte", "a 10:30p One\r", {"One"}},
    {"no trimming", "a 10:30p   two spaces  \r\n", {"  two spaces  "}},
    {"a tab after the time", "a 10:30p\tName\n", {"Name"}},
    {"VT and FF separate tokens", "a\v\f10:30p N\n", {"N"}},
    {"order and duplicates kept", "1 10:30p B\n2 10:30p A\n3 10:30p B\n", {"B", "A", "B"}},
    {"high bytes pass through", "\xe9t\xe9 10:30p Caf\xe9 \xff\n", {"Caf\xe9 \xff"}},
    {"an empty listing", "", {}},
    {"only white space", " \r\n\t\r\n", {}},
    {"no time token", "Volume in drive D\r\n 3 file(s)\r\n", {}},
    {"time token at the very end", "a 10:30p", {""}},
    {"time token and a space at the end", "a 10:30p ", {""}},
    {"time token ending its CR LF line",
     "a 10:30p\r\nNext line\r\nb 9:05a B\r\n",
     {"Next line", "B"}},
    {"time token ending its LF line", "a 10:30p\nNext line\nb 9:05a B\n", {"Next line", "B"}},
    {"time token ending its CR line", "a 10:30p\rNext line\rb 9:05a B\r", {"Next line", "B"}},
    {"time token, then an empty line", "a 10:30p\r\n\r\nb 9:05a B\r\n", {"", "B"}},
    {"time token shapes",
     "9:05a A\n123:45a B\nxx:yyp C\n10:30P D\n1:0a E\n100:300p F\n",
     {"A", "B", "C"}},
    {"a name is not scanned", "a 10:30p listed: 9:05a x\nb 9:06a B\n", {"listed: 9:05a x", "B"}},
    {"end marker stops the scan", "1 10:30p A\nTotal files listed:\n2 10:31p B\n", {"A"}},
    {"end marker first", "listed: 10:30p A\n", {}},
    {"end marker with more after the colon", "1 10:30p A\nlisted:x 10:31p B\n", {"A"}},
    {"Listed: is no end marker", "Listed: 10:30p A\n", {"A"}},
    {"listed is no end marker", "listed 10:30p A\n", {"A"}},
    {"Ctrl-Z hides the rest", "a 10:30p A\n\x1a b 10:31p B\n", {"A"}},
    {"Ctrl-Z hides an end marker", "a 10:30p A\x1a\nlisted: 10:31p B\n", {"A"}},
    {"Ctrl-Z as the last byte", "a 10:30p A\n\x1a", {"A"}},
    {"Ctrl-Z right after a time token", "a 10:30p\x1a Name\n", {""}},
    {"Ctrl-Z inside a token",
     "a 10:3\x1a"
     "0p Name\n",
     {}},
    {"NUL cuts a token for its tests", "a 10:30p\0junk Name\n"s, {"Name"}},
    {"NUL cuts a name", "a 10:30p Na\0me 9:05a x\nb 9:06a B\n"s, {"Na", "B"}},
    {"NUL cuts an end marker", "li\0sted: 10:30p A\n"s, {"A"}},
    {"an 8-byte token that begins with a time", "a 110:30px Name\n", {}},
    {"a long token ending in a time", std::string(144, 'x') + "10:30p Name\n", {}},
    {"a long token starting with listed:", "listed:" + std::string(200, 'x') + " 10:30p A\n", {}},
    {"a long name is whole", "a 10:30p " + LONG_NAME + "\r\nb 9:05a B\r\n", {LONG_NAME, "B"}},
};

class ListingScannerTest : public testing::TestWithParam<std::size_t> {};

// Every chunk size, down to one byte, must find the same entries, so that a
// chunk boundary inside a CR LF pair, a token, a name or before a Ctrl-Z is harmless.
TEST_P(ListingScannerTest, FindsTheEntriesOfEachListing) {
  for (const ListingCase& c : LISTING_CASES) {
    EXPECT_EQ(entries_of(c.listing, GetParam()), c.entries) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, ListingScannerTest,
                         testing::Values(1, 2, 3, 7, ListingReader::DEFAULT_CHUNK_SIZE));

TEST(ListingScanner, ReportsEndMarkerThenNothingElse) {
  ListingReader reader(MemorySource{"a 10:30p A\nTotal files listed: 9:05a B\n"});
  EXPECT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(read_entry_name(reader), "A");
  EXPECT_EQ(scan_for_entry(reader), ScanResult::end_marker);
}

TEST(ListingScanner, ReportsNoFurtherTokenAtTheEnd) {
  ListingReader reader(MemorySource{"a 10:30p A\n words \n"});
  EXPECT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(read_entry_name(reader), "A");
  EXPECT_EQ(scan_for_entry(reader), ScanResult::no_further_token);
  EXPECT_EQ(scan_for_entry(reader), ScanResult::no_further_token);
}

TEST(ListingScanner, ReadsNothingAfterTheEndMarker) {
  const std::string listing = "a 10:30p A\nlisted: 9:05a B\n";
  MemorySource source{listing};
  // One-byte chunks show how far the reader went: one byte past the marker,
  // the white space that ends it.
  ListingReader reader([&source](char* buffer, std::size_t size) { return source(buffer, size); },
                       1);
  while (scan_for_entry(reader) == ScanResult::time_token) read_entry_name(reader);
  EXPECT_EQ(source.taken, listing.find("listed:") + 8);
}

// A name is handed out straight from the chunk: pieces of at most one chunk,
// as many as the chunks it spans, whatever its length.
TEST(ListingScanner, LongNameComesInPiecesOfAtMostAChunk) {
  const std::string name(10000, 'n');
  ListingReader reader(MemorySource{"a 10:30p " + name + "\r\nb 9:05a B\r\n"}, 4096);
  ASSERT_EQ(scan_for_entry(reader), ScanResult::time_token);
  std::vector<std::size_t> sizes;
  while (std::optional<std::string_view> piece = reader.read_name_piece()) {
    EXPECT_EQ(*piece, std::string(piece->size(), 'n'));
    sizes.push_back(piece->size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4096 - 9, 4096, 10000 - 4096 * 2 + 9}));
  ASSERT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(read_entry_name(reader), "B");
}

// A name left unread, or read in part, is skipped by the next scan.
TEST(ListingScanner, NextScanSkipsWhatIsLeftOfAName) {
  ListingReader reader(MemorySource{"a 10:30p One 9:05a x\nb 9:06a Two 9:07a y\nc 9:08a C\n"}, 2);
  ASSERT_EQ(scan_for_entry(reader), ScanResult::time_token);
  ASSERT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(reader.read_name_piece(), "T");
  ASSERT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(read_entry_name(reader), "C");
}

TEST(ListingScanner, ReadErrorEndsTheScanAndIsReported) {
  int calls = 0;
  ListingReader reader(
      [&calls](char* buffer, std::size_t size) -> std::ptrdiff_t {
        if (calls++ > 0) return -1;
        const std::string_view text = "a 10:30p A\nb 9:05a Bob\n";
        std::memcpy(buffer, text.data(), std::min(size, text.size()));
        return static_cast<std::ptrdiff_t>(std::min(size, text.size()));
      },
      18);  // the first chunk ends right after 9:05a
  EXPECT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(read_entry_name(reader), "A");
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(scan_for_entry(reader), ScanResult::time_token);
  EXPECT_EQ(read_entry_name(reader), "");  // the read of the rest failed
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(scan_for_entry(reader), ScanResult::no_further_token);
  EXPECT_EQ(calls, 2);  // a failed source is not asked again
}

TEST(TokenTests, TimeToken) {
  const std::pair<const char*, bool> cases[] = {
      {"9:05a", true},   {"10:30p", true},    {"123:45a", true}, {"xx:yyp", true},
      {"10:30P", false}, {"10:30A", false},   {"10:30", false},  {"1:0a", false},
      {"", false},       {"100:300p", false}, {"10-30p", false}, {"10:30x", false},
      {"1:30pm", false}, {"10:30p ", false},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(is_time_token(token), expected) << token;
}

TEST(TokenTests, EndMarker) {
  const std::pair<const char*, bool> cases[] = {
      {"listed:", true},  {"listed:x", true}, {"listed:listed:", true},
      {"Listed:", false}, {"LISTED:", false}, {"listed", false},
      {"lis", false},     {"", false},        {"xlisted:", false},
  };
  for (const auto& [token, expected] : cases) EXPECT_EQ(is_end_marker(token), expected) << token;
}

}  // namespace
