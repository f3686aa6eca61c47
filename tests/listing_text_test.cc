// The lines of a listing read from its source chunk by chunk (SourceLines),
// against the lines of the same text held whole (TextLines), at every chunk
// size: a CR LF across two chunks, a lone CR at a chunk's end, the first
// Ctrl-Z, a last line without its line end; the head read first
// (ListingHead); and the line before a line's start, as TextLines has it.
#include "listing/listing_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_source.h"

namespace {

std::vector<std::string> held_lines(std::string_view text) {
  std::vector<std::string> lines;
  TextLines reader(text.substr(0, text.find('\x1a')));
  while (const std::optional<std::string_view> line = reader.next()) lines.emplace_back(*line);
  return lines;
}

std::vector<std::string> streamed_lines(const std::string& text, std::size_t chunk_size) {
  MemorySource memory{text};
  const ListingSource source = std::ref(memory);
  SourceLines reader(source, chunk_size);
  std::vector<std::string> lines;
  while (const std::optional<std::string_view> line = reader.next()) lines.emplace_back(*line);
  EXPECT_FALSE(reader.failed());
  return lines;
}

TEST(SourceLines, ReadTheLinesThatTheTextHeldWholeHas) {
  for (const std::string& text :
       {std::string("a\r\nbc\rd\n\n\re\r"), std::string("x\r\r\ny"),
        std::string("one\ntwo\x1athree\n"), std::string(""), std::string("\r\n\r\nlast")}) {
    for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
      EXPECT_EQ(streamed_lines(text, chunk), held_lines(text)) << chunk;
    }
  }
}

TEST(SourceLines, AReadErrorEndsTheLinesAsFailed) {
  const ListingSource failing = [](char*, std::size_t, char*, const ChunkPreparer&) {
    return std::ptrdiff_t{-1};
  };
  SourceLines reader(failing, 16);
  EXPECT_EQ(reader.next(), std::nullopt);
  EXPECT_TRUE(reader.failed());
}

TEST(ListingHead, TheHeadIsHandedOutFirstThenTheRest) {
  MemorySource memory{"0123456789abcdef"};
  ListingHead head(std::ref(memory), 10);
  EXPECT_EQ(head.head(), "0123456789");
  const ListingSource source = [&](char* buffer, std::size_t size, char* next,
                                   const ChunkPreparer& prepare) {
    return head.read(buffer, size, next, prepare);
  };
  std::string text;
  EXPECT_TRUE(read_listing_text(source, 4, text));
  EXPECT_EQ(text, "0123456789abcdef");
}

TEST(ReadLineBefore, IsTheLineThatTextLinesGivesAheadOfTheLineAtThatPlace) {
  // Each line's start in texts of LF, CR LF and lone CR line ends, of empty
  // and blank lines, and of a line longer than one read back.
  const std::string long_line(600, 'x');
  for (const std::string& text :
       {std::string("one\ntwo\r\n\r\n  \rfive\r\r\nseven\n"), "a\n" + long_line + "\r\nb\n"}) {
    TextLines lines(text);
    std::string before;
    std::size_t at = 0;
    while (const std::optional<std::string_view> line = lines.next()) {
      at = static_cast<std::size_t>(line->data() - text.data());
      std::string buffer;
      int error = 0;
      if (at != 0) {
        EXPECT_EQ(read_line_before(ListingBytes(text), at, buffer, error), std::string_view(before))
            << "before line " << at << " of " << text;
      }
      before = std::string(*line);
    }
  }
}

}  // namespace
