// The page written behind: each hand-over's blocks written in order, and
// blocks written on the caller's own thread in their place among them.
#include "platform/background_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

/// A page file in a folder of the test's own, removed once the test ends.
class WriteBehindTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_); }
  void TearDown() override { fs::remove_all(folder_); }

  std::string written() const {
    std::ifstream in(name_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  const fs::path folder_ = scratch_folder_path("write_behind_");
  const std::string name_ = (folder_ / "page.htm").string();
};

// Hand-overs of more blocks than one system call writes, short and long
// (more than a Windows write gathers), each kept until the next call.
TEST_F(WriteBehindTest, BlocksOfEveryLengthWrittenInOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i == 100 ? 400000 : i == 2000 ? 20000 : i % 50;
    texts.push_back(std::string(length, static_cast<char>('a' + i % 26)));
  }
  std::vector<std::string_view> first, second;
  for (std::size_t i = 0; i < texts.size(); ++i) (i % 3 == 2 ? second : first).push_back(texts[i]);
  std::string expected;
  for (const auto* blocks : {&first, &second}) {
    for (std::string_view block : *blocks) expected.append(block);
  }
  {
    PageFile page;
    ASSERT_TRUE(page.open(name_));
    WriteBehind behind(page);
    EXPECT_TRUE(behind.write(first));
    EXPECT_TRUE(behind.write(second));
    EXPECT_TRUE(behind.write({}));
    EXPECT_TRUE(behind.finish());
    EXPECT_TRUE(page.commit());
  }
  EXPECT_EQ(written(), expected);
}

// Blocks handed to the writing thread and blocks written on the caller's own
// thread reach the page in the order they were given, each whole.
TEST_F(WriteBehindTest, BlocksWrittenHereKeepTheirPlaceAmongThoseWrittenBehind) {
  std::string expected;
  {
    PageFile page_file;
    ASSERT_TRUE(page_file.open(name_));
    WriteBehind page_output(page_file);
    std::vector<std::string> blocks;  // each kept until every block is written
    blocks.reserve(600);
    // A hand-over stays as it is until the next call: two, in turn.
    std::vector<std::string_view> handed[2];
    for (std::size_t i = 0; i < 600; ++i) {
      blocks.push_back("<br>entry " + std::to_string(i) + std::string(i % 7 * 300, '.') + "\r\n");
      expected += blocks.back();
      // Runs of each kind, and each kind after the other.
      if (i % 5 < 2) {
        EXPECT_TRUE(page_output.write_here(blocks.back()));
      } else {
        handed[i % 2] = {blocks.back()};
        EXPECT_TRUE(page_output.write(handed[i % 2]));
      }
    }
    EXPECT_TRUE(page_output.finish());
    ASSERT_TRUE(page_file.commit());
  }
  EXPECT_EQ(written(), expected);
}

}  // namespace
