// The text of a UTF-16 listing file on a disk, decoded to UTF-8 and read by
// positioned reads at offsets into that text, as an 8-bit listing file's
// parts read theirs: never held whole, on several threads at once. The file
// is first read through in blocks, on every processor, for how many bytes of
// text each block decodes to; a read then decodes the blocks that hold the
// text asked for.
#ifndef CDLISTPAGE_LISTING_UTF16_LISTING_TEXT_H_
#define CDLISTPAGE_LISTING_UTF16_LISTING_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "listing/listing_text.h"

/// A UTF-16 listing's text, by the offsets of its UTF-8.
class Utf16ListingText {
 public:
  /// The bytes of UTF-16 in each block: each block's text is decoded whole.
  static constexpr std::size_t DEFAULT_BLOCK_SIZE = 16 * 1024;
  /// The most blocks that a listing is cut into: a longer listing has longer
  /// blocks, so that the table of where their texts begin stays small.
  static constexpr std::size_t MOST_BLOCKS = 64 * 1024;

  /// The listing of `size` bytes of UTF-16 after its byte-order mark, which
  /// `raw` reads from `file_offset` on in its file, in blocks of `block_size`
  /// bytes at least (an even number).
  Utf16ListingText(PositionedRead raw, std::uint64_t size, bool big_endian,
                   std::uint64_t file_offset, std::size_t block_size = DEFAULT_BLOCK_SIZE);

  /// Reads the listing through, on every processor, for where each block's
  /// text begins; false where a read failed, with the errno value in `error`.
  bool survey(int& error);

  /// The size of the text, once surveyed.
  std::uint64_t size() const { return text_begins_.back(); }

  /// Reads the text as a positioned read of it does (PositionedRead), once
  /// surveyed; on any thread.
  std::ptrdiff_t read_at(char* buffer, std::size_t count, std::uint64_t at, int& error) const;

 private:
  /// The bytes of some blocks, with the code unit before them and the one
  /// after them where the listing has them.
  struct RawBlocks {
    std::unique_ptr<char[]> room;
    std::size_t room_size = 0;
    char* bytes = nullptr;   // in room, as far past a page's start as they are in the file
    std::uint64_t from = 0;  // where bytes[0] is in the listing
    std::size_t size = 0;
  };

  std::size_t blocks() const { return text_begins_.size() - 1; }
  /// Reads the bytes of the blocks from `first` up to `end` into `raw`; false
  /// where a read failed, with the errno value in `error`.
  bool read_blocks(std::size_t first, std::size_t end, RawBlocks& raw, int& error) const;
  /// Writes the text of `block`, whose bytes `raw` holds, to `out`, which has
  /// room for most_block_text() bytes; yields the end of the text.
  char* decode_block(std::size_t block, const RawBlocks& raw, char* out) const;
  /// The most text that one block decodes to.
  std::size_t most_block_text() const;
  /// How many whole blocks `bytes` bytes hold, one at least.
  std::size_t blocks_in(std::size_t bytes) const;

  PositionedRead raw_;
  std::uint64_t raw_size_;
  bool big_endian_;
  std::uint64_t file_offset_;
  std::uint64_t block_size_;
  /// Where each block's text begins, and the text's end after the last: a
  /// surrogate pair across two blocks is the text of the first.
  std::vector<std::uint64_t> text_begins_;
};

#endif  // CDLISTPAGE_LISTING_UTF16_LISTING_TEXT_H_
