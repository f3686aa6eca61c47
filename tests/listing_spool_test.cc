#include "listing/listing_spool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "memory_source.h"
#include "scratch_folder.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

/// A folder of the test's own, empty, removed once the test ends.
struct ScratchFolder {
  fs::path path = scratch_folder_path("listing_spool_");
  ScratchFolder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchFolder() { fs::remove_all(path); }
  bool empty() const { return fs::is_empty(path); }
};

/// All the text that `spool` holds, read back by positioned reads of up to
/// `count` bytes each.
std::string read_back(const ListingSpool& spool, std::size_t count) {
  std::string text, buffer(count, '\0');
  int error = 0;
  for (;;) {
    const std::ptrdiff_t read = spool.read_at(buffer.data(), count, text.size(), error);
    EXPECT_GE(read, 0) << error;
    if (read <= 0) return text;
    text.append(buffer, 0, static_cast<std::size_t>(read));
  }
}

// The text is copied in chunks through the source's read-ahead, up to the
// first Ctrl-Z, into a file that no name leads to: the folder stays empty.
TEST(ListingSpool, CopiesTheTextUpToItsCtrlZIntoAFileThatNoNameLeadsTo) {
  ScratchFolder folder;
  const TemporaryFolderSet set(folder.path.string());
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += "SONG     MP3  1,024  07-04-99  8:15p Song " + std::to_string(i) + "\r\n";
  }
  for (const std::string& listing : {text, text + "\x1a" + "after the end\r\n", std::string()}) {
    const std::string copied = listing.substr(0, listing.find('\x1a'));
    for (const std::size_t chunk_size : {std::size_t{7}, std::size_t{4096}}) {
      MemorySource source{listing, 1000};
      {
        ListingSpool spool;
        ASSERT_EQ(spool.copy(std::ref(source), chunk_size), ListingRead::ended);
        EXPECT_EQ(spool.size(), copied.size());
        EXPECT_EQ(read_back(spool, 777), copied);
#ifndef _WIN32
        EXPECT_TRUE(folder.empty()) << "unlinked once made";
#endif
      }
      EXPECT_TRUE(folder.empty());
    }
  }
}

// A listing that cannot be read fails as the listing's; a temporary file that
// cannot be made fails as its own, named for the error line.
TEST(ListingSpool, TellsAFailedListingFromAFailedTemporaryFile) {
  ScratchFolder folder;
  const ListingSource failing = [](char*, std::size_t, char*, const ChunkPreparer&) {
    return std::ptrdiff_t{-1};
  };
  {
    const TemporaryFolderSet set(folder.path.string());
    ListingSpool spool;
    EXPECT_EQ(spool.copy(failing, 4096), ListingRead::failed);
  }
  EXPECT_TRUE(folder.empty());
  const TemporaryFolderSet set((folder.path / "missing").string());
  MemorySource source{"a listing"};
  ListingSpool spool;
  EXPECT_EQ(spool.copy(std::ref(source), 4096), ListingRead::stopped);
  EXPECT_EQ(spool.error(), ENOENT);
  EXPECT_EQ(fs::path(spool.name()).parent_path(), folder.path / "missing");
  EXPECT_EQ(fs::path(spool.name()).filename().string().rfind("cdlistpage-", 0), 0u) << spool.name();
}

}  // namespace
