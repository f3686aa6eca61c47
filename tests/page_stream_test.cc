#include "output/page_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string TEXT = "<html>\r\n<body>\r\n<br>Rock &amp; Roll &amp; more of the same";

// The sink may go on reading a block until it is called again, as a page
// written behind does: the next block comes from the other buffer. A flush,
// and the stream's end, then ask it to be done with them with an empty block.
TEST(PageStream, SinkKeepsEachBlockUntilItsNextCall) {
  std::string file, kept_copy;
  std::string_view kept;
  std::size_t empty_blocks = 0;
  {
    PageStream page(
        [&](std::string_view block) {
          EXPECT_EQ(kept, kept_copy) << "a block changed before the sink's next call";
          file.append(block);
          kept = block;
          kept_copy.assign(block);
          empty_blocks += block.empty();
          return true;
        },
        16);
    page.write(TEXT.substr(0, 10));  // several blocks, each one written over the one before it
    char* const room = page.reserve(5);
    ASSERT_NE(room, nullptr);
    TEXT.copy(room, 5, 10);
    page.commit(5);
    page.write(TEXT.substr(15));
    EXPECT_TRUE(page.flush());
    EXPECT_EQ(empty_blocks, 1u);
    EXPECT_EQ(kept, "");
    EXPECT_EQ(page.reserve(17), nullptr);  // more than the buffer holds
  }
  EXPECT_EQ(empty_blocks, 2u);
  EXPECT_EQ(file, TEXT);
}

// What write_here writes goes through the buffer as any text does, in its
// place; each full buffer that it goes on beyond goes to the sink given for
// it, whole, and the one it leaves to the sink with the text after it. That
// sink's failure is the stream's.
TEST(PageStream, BuffersThatWriteHereFillsGoToItsSink) {
  std::vector<std::string> written;  // each block, "sink: " or "here: " before it
  bool here_fails = false;
  PageStream page(
      [&](std::string_view block) {
        if (!block.empty()) written.push_back("sink: " + std::string(block));
        return true;
      },
      8,
      [&](std::string_view block) {
        written.push_back("here: " + std::string(block));
        return !here_fails;
      });
  page.write("<p>");
  page.write_here("one");
  page.write_here("two, three");
  page.write("<br>");
  EXPECT_TRUE(page.flush());
  EXPECT_EQ(written, (std::vector<std::string>{"here: <p>onetw", "sink: o, three", "sink: <br>"}));
  page.write_here("0123456");
  here_fails = true;
  page.write_here("789");
  EXPECT_TRUE(page.failed());
  page.write("x");
  EXPECT_FALSE(page.flush());
  EXPECT_EQ(written.size(), 4u);
}

// Without a sink of its own, write_here writes as write does.
TEST(PageStream, WriteHereWithoutItsSinkGoesToTheSink) {
  std::string file;
  std::size_t blocks = 0;
  PageStream page(
      [&](std::string_view block) {
        file.append(block);
        blocks += !block.empty();
        return true;
      },
      8);
  page.write("<p>");
  page.write_here(TEXT);
  EXPECT_TRUE(page.flush());
  EXPECT_EQ(file, "<p>" + TEXT);
  EXPECT_EQ(blocks, (3 + TEXT.size() + 7) / 8);
}

TEST(PageStream, SinkFailureIsKeptAndLaterTextDropped) {
  std::vector<std::string> blocks;
  PageStream page(
      [&blocks](std::string_view block) {
        blocks.emplace_back(block);
        return false;
      },
      8);
  EXPECT_FALSE(page.failed());
  page.write(TEXT);  // longer than the buffer: it goes to the sink at once
  EXPECT_TRUE(page.failed());
  page.write("A");
  EXPECT_EQ(page.reserve(1), nullptr);
  EXPECT_FALSE(page.flush());
  EXPECT_FALSE(page.flush());
  EXPECT_EQ(blocks.size(), 1u);  // nothing more is offered after the failure
}

// While the page keeps blocks, a text gathered elsewhere goes to the sink
// itself, between the buffered texts around it, and the parts of one text
// given in turn go as one block; the sink may read them until its next call,
// and the page tells when that has come. While it keeps none, text is copied.
TEST(PageStream, KeptBlocksGoToTheSinkAsTheyAreUntilItsNextCall) {
  std::vector<PageBlocks> handed;
  std::string file;
  PageStream page(
      [&](const PageBlocks& blocks) {
        handed.push_back(blocks);
        for (std::string_view block : blocks) file.append(block);
        return true;
      },
      64);
  const std::string rows = std::string(30, 'a') + std::string(30, 'b');
  const std::string more(20, 'c');
  page.keep_blocks(true);
  page.write("<p>");
  page.write_kept(std::string_view(rows).substr(0, 30));
  page.write_kept(std::string_view(rows).substr(30));
  EXPECT_TRUE(handed.empty()) << "less than the buffer's size is gathered";
  const std::uint64_t kept = page.kept_until();
  page.write("x");
  page.write_kept(more);  // 84 bytes gathered: they go
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_EQ(handed[0].size(), 4u);
  EXPECT_EQ(handed[0][0], "<p>");
  EXPECT_EQ(handed[0][1].data(), rows.data());
  EXPECT_EQ(handed[0][1].size(), rows.size());
  EXPECT_EQ(handed[0][2], "x");
  EXPECT_EQ(handed[0][3].data(), more.data());
  EXPECT_FALSE(page.is_done_with(kept));
  page.keep_blocks(false);
  page.write_kept(more);
  EXPECT_TRUE(page.flush());
  EXPECT_TRUE(page.is_done_with(kept));
  ASSERT_EQ(handed.size(), 3u);  // the copy, and the flush's empty call
  ASSERT_EQ(handed[1].size(), 1u);
  EXPECT_NE(handed[1][0].data(), more.data());
  EXPECT_TRUE(handed[2].empty());
  EXPECT_EQ(file, "<p>" + rows + "x" + more + more);
}

// However many short blocks are kept, a hand-over holds no more than the
// room set aside for them, and every byte goes in order.
TEST(PageStream, ManyShortKeptBlocksGoInSeveralHandOvers) {
  std::string file;
  std::size_t most_blocks = 0;
  PageStream page(
      [&](const PageBlocks& blocks) {
        most_blocks = std::max(most_blocks, blocks.size());
        for (std::string_view block : blocks) file.append(block);
        return true;
      },
      1 << 20);
  const std::string text = "0123456789";
  std::string expected;
  page.keep_blocks(true);
  for (int i = 0; i < 10000; ++i) {
    page.write(",");
    page.write_kept(std::string_view(text).substr(i % 10, 1));
    expected += ',';
    expected += text[i % 10];
  }
  EXPECT_TRUE(page.flush());
  EXPECT_EQ(file, expected);
  EXPECT_GT(most_blocks, 1000u);
  EXPECT_LE(most_blocks, PageStream::MOST_BLOCKS);
}

}  // namespace
