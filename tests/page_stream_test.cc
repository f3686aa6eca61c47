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

}  // namespace
