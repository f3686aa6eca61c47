#include "platform/background_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Blocks handed to the writing thread and blocks written on the caller's own
// thread reach the page in the order they were given, each whole.
TEST(WriteBehind, BlocksWrittenHereKeepTheirPlaceAmongThoseWrittenBehind) {
  const fs::path folder = scratch_folder_path("background_io_");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string name = (folder / "page.htm").string();
  std::string expected;
  {
    PageFile page_file;
    ASSERT_TRUE(page_file.open(name));
    WriteBehind page_output(page_file);
    std::vector<std::string> blocks;  // each kept until every block is written
    blocks.reserve(600);
    for (std::size_t i = 0; i < 600; ++i) {
      blocks.push_back("<br>entry " + std::to_string(i) + std::string(i % 7 * 300, '.') + "\r\n");
      expected += blocks.back();
      // Runs of each kind, and each kind after the other.
      const bool here = i % 5 < 2;
      EXPECT_TRUE(here ? page_output.write_here(blocks.back()) : page_output.write(blocks.back()));
    }
    EXPECT_TRUE(page_output.finish());
    ASSERT_TRUE(page_file.commit());
  }
  std::ifstream page(name, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(page), {}};
  EXPECT_EQ(written, expected);
  fs::remove_all(folder);
}

}  // namespace
