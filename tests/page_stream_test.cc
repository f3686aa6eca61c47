#include "output/page_stream.h"

#include <gtest/gtest.h>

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

// A text gathered elsewhere goes to the sink itself, not a copy, after the
// text buffered ahead of it; once the sink has failed, it is not handed.
TEST(PageStream, BlockWrittenAsItIsAfterTheBufferedText) {
  std::vector<std::string_view> blocks;
  bool fails = false;
  PageStream page(
      [&](std::string_view block) {
        blocks.push_back(block);
        return !fails;
      },
      64);
  const std::string gathered = TEXT;
  page.write("<p>");
  EXPECT_TRUE(page.write_block(gathered));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "<p>");
  EXPECT_EQ(blocks[1].data(), gathered.data());
  EXPECT_EQ(blocks[1].size(), gathered.size());
  fails = true;
  page.write("x");
  EXPECT_FALSE(page.write_block(gathered));  // the "x" fails
  EXPECT_FALSE(page.write_block(gathered));
  EXPECT_EQ(blocks.size(), 3u);
}

// With a block sink, write_block's blocks go there, in their place after
// the buffered text, which goes on to the sink; the block sink's failure is
// the stream's.
TEST(PageStream, BlocksGoToTheBlockSinkInTheirPlace) {
  std::vector<std::string> written;  // each block, "sink: " or "block: " before it
  bool block_fails = false;
  PageStream page(
      [&](std::string_view block) {
        if (!block.empty()) written.push_back("sink: " + std::string(block));
        return true;
      },
      64,
      [&](std::string_view block) {
        written.push_back("block: " + std::string(block));
        return !block_fails;
      });
  page.write("<p>");
  EXPECT_TRUE(page.write_block("one"));
  EXPECT_TRUE(page.write_block("two"));
  page.write("<br>");
  EXPECT_TRUE(page.flush());
  EXPECT_EQ(written,
            (std::vector<std::string>{"sink: <p>", "block: one", "block: two", "sink: <br>"}));
  block_fails = true;
  EXPECT_FALSE(page.write_block("three"));
  EXPECT_TRUE(page.failed());
  page.write("x");
  EXPECT_FALSE(page.flush());
  EXPECT_EQ(written.size(), 5u);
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

}  // namespace
