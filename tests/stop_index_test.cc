#include "listing/stop_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

/// The stops a plain reading finds in `text`, after `from`: the offset of each
/// ':' and each byte below 0x20, then the end.
std::vector<std::size_t> stops_read_plainly(const std::string& text, std::size_t from) {
  std::vector<std::size_t> stops;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == ':') stops.push_back(i);
  }
  stops.push_back(text.size());
  return stops;
}

/// The stops the index finds in `chunk` (indexed as `size` bytes), after `from`.
std::vector<std::size_t> stops_indexed(const StopIndex& index, const char* chunk,
                                       std::size_t from) {
  std::vector<std::size_t> stops;
  const char* p = chunk + from;
  for (;; ++p) {
    p = index.next(p);
    stops.push_back(static_cast<std::size_t>(p - chunk));
    if (p == chunk + index.size()) return stops;
  }
}

// Every size across a few words, every start within the first word, stops
// dense and sparse: each stop is found once, in order, then the end; and the
// line feeds are counted, none of those past the end.
TEST(StopIndex, FindsEveryStopByteInOrder) {
  std::mt19937 random(7);
  for (int density : {2, 40, 1000}) {
    for (std::size_t size = 0; size <= 200; ++size) {
      std::string text(size, 'a');
      for (char& c : text) {
        const unsigned roll = random() % density;
        if (roll == 0) c = ':';
        if (roll == 1) c = "\n\r\t\0\x1f"[random() % 5];
        if (roll == 2) c = static_cast<char>(0x20 + random() % 0xE0);  // never a stop
      }
      std::vector<char> chunk(size + StopIndex::READ_PAST_END, '\n');  // stops past the end
      std::copy(text.begin(), text.end(), chunk.begin());
      StopIndex index(size);
      ASSERT_EQ(index.index_to_ctrl_z(chunk.data(), size), size);
      ASSERT_EQ(index.line_feeds(),
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')))
          << size;
      for (std::size_t from = 0; from <= std::min<std::size_t>(size, 70); ++from) {
        ASSERT_EQ(stops_indexed(index, chunk.data(), from), stops_read_plainly(text, from))
            << "size " << size << " from " << from << " density " << density;
      }
    }
  }
}

// The first Ctrl-Z ends the indexed bytes, wherever it is, and one read past
// the end, in the bytes that do not belong to the chunk, counts for nothing.
TEST(StopIndex, EndsAtTheFirstCtrlZ) {
  for (std::size_t at : {0, 1, 63, 64, 65, 127, 150}) {
    std::string chunk(150 + StopIndex::READ_PAST_END, 'a');
    if (at < 150) chunk[at] = '\x1a';
    chunk[at + 1] = '\x1a';
    chunk[at + 2] = ':';
    StopIndex index(150);
    ASSERT_EQ(index.index_to_ctrl_z(chunk.data(), 150), at) << at;
    EXPECT_EQ(index.next(chunk.data()), chunk.data() + at) << "no stop before the Ctrl-Z";
  }
}

// The line feeds of a chunk are counted after a Ctrl-Z too, and in a chunk of
// nothing else, where each of the pass's byte counters takes hundreds.
TEST(StopIndex, CountsEveryLineFeed) {
  std::string chunk(20000 + StopIndex::READ_PAST_END, '\n');
  chunk[5] = '\x1a';
  StopIndex index(20000);
  ASSERT_EQ(index.index_to_ctrl_z(chunk.data(), 20000), 5u);
  EXPECT_EQ(index.line_feeds(), 19999u);
}

}  // namespace
