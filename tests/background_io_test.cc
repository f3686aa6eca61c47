// The page written behind: each hand-over's blocks written in order.
#include "platform/background_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hand-overs of more blocks than one system call writes, short and long
// (more than a Windows write gathers), each kept until the next call.
TEST(WriteBehind, BlocksOfEveryLengthWrittenInOrder) {
  const fs::path folder =
      fs::temp_directory_path() /
      ("write-behind-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder);
  const fs::path name = folder / "page.csv";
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
    ASSERT_TRUE(page.open(name.string()));
    WriteBehind behind(page);
    EXPECT_TRUE(behind.write(first));
    EXPECT_TRUE(behind.write(second));
    EXPECT_TRUE(behind.write({}));
    EXPECT_TRUE(behind.finish());
    EXPECT_TRUE(page.commit());
  }
  EXPECT_EQ(read_whole(name), expected);
  fs::remove_all(folder);
}

}  // namespace
