// A listing source in memory for the unit tests, which behaves as the
// program's own source that reads ahead on a thread of its own.
#ifndef CDLISTPAGE_TESTS_MEMORY_SOURCE_H_
#define CDLISTPAGE_TESTS_MEMORY_SOURCE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "listing/listing_scanner.h"

/// Hands out `text` front to back, as a file would; counts what it handed out.
/// Like a source that reads ahead, it reads the reader's next chunk at once,
/// over bytes that would show in entries were they read, and prepares it: the
/// reader must be done with that chunk's old bytes, must fill its chunks in
/// turn, and must scan a chunk prepared ahead as one it prepares itself. A
/// call without a next chunk reads nothing ahead. With `most_per_read`, no
/// read yields more than that, as a pipe may not.
struct MemorySource {
  std::string text;
  std::size_t most_per_read = 0;  // 0 for no limit
  std::size_t taken = 0;          // handed out
  std::size_t read = 0;           // handed out or read ahead
  char* next = nullptr;           // the chunk that the next call fills
  std::ptrdiff_t ahead = -1;      // the bytes read ahead into it, -1 for none

  std::ptrdiff_t operator()(char* buffer, std::size_t size, char* next_chunk,
                            const ChunkPreparer& prepare) {
    if (buffer == nullptr) return 0;
    EXPECT_TRUE(next == nullptr || buffer == next) << "the chunk read into ahead is the one filled";
    const std::size_t count =
        ahead >= 0 ? static_cast<std::size_t>(ahead) : read_into(buffer, size);
    taken += count;
    ahead = -1;
    if (count > 0 && next_chunk != nullptr) {
      std::memset(next_chunk, ':', size);
      ahead = static_cast<std::ptrdiff_t>(read_into(next_chunk, size));
      if (ahead > 0) prepare(next_chunk, static_cast<std::size_t>(ahead));
    }
    next = next_chunk;
    return static_cast<std::ptrdiff_t>(count);
  }

  std::size_t read_into(char* buffer, std::size_t size) {
    if (most_per_read != 0) size = std::min(size, most_per_read);
    const std::size_t count = std::min(size, text.size() - read);
    std::memcpy(buffer, text.data() + read, count);
    read += count;
    return count;
  }
};

#endif  // CDLISTPAGE_TESTS_MEMORY_SOURCE_H_
