// The lines of a listing read from its source chunk by chunk (SourceLines),
// against the lines of the same text held whole (TextLines), at every chunk
// size: a CR LF across two chunks, a lone CR at a chunk's end, the first
// Ctrl-Z, a last line without its line end; the head read first
// (ListingHead); the line before a line's start, as TextLines has it; and a
// part's lines read by positioned reads as they are cut from the text held.
#include "listing/listing_text.h"

#include <gtest/gtest.h>

#include <cstring>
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

/// A positioned read of `text` that counts its reads.
PositionedRead counted_read(const std::string& text, std::size_t& reads) {
  return [&text, &reads](char* buffer, std::size_t size, std::uint64_t at, int&) {
    ++reads;
    const std::size_t count = at < text.size() ? std::min<std::size_t>(size, text.size() - at) : 0;
    std::memcpy(buffer, text.data() + at, count);
    return static_cast<std::ptrdiff_t>(count);
  };
}

TEST(ReadPartText, ReadsThePartsThatTheTextHeldWholeIsCutIntoInOneReadWhereTheLastLineIsShort) {
  // Parts of 160 bytes cut across lines of LF, CR LF and lone CR ends, and
  // of a line longer than the first read takes past its part's end.
  constexpr std::size_t PART = 160;
  const std::string long_line(3000, 'x');
  std::string short_lines;
  for (int i = 0; i < 100; ++i) {
    short_lines += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  for (const std::string& text : {short_lines, "a\n" + long_line + "\r\nb\nc\n"}) {
    const bool lines_short = text.size() < long_line.size();
    for (std::size_t from = 0; from < text.size(); from += PART) {
      std::string held_buffer, read_buffer;
      int error = 0;
      std::size_t reads = 0;
      const std::optional<PartText> held =
          read_part_text(ListingBytes(text), from, from + PART, held_buffer, error);
      const std::optional<PartText> read =
          read_part_text(ListingBytes(counted_read(text, reads), text.size()), from, from + PART,
                         read_buffer, error);
      ASSERT_TRUE(held && read);
      EXPECT_EQ(read->begin, held->begin) << "from " << from;
      EXPECT_EQ(read->text, held->text) << "from " << from;
      if (lines_short) {
        EXPECT_EQ(reads, 1u) << "from " << from;
      }
    }
  }
}

}  // namespace
