// The stop index: where a chunk of the listing holds the bytes that the line
// scan stops at. Only a token with a ':' can be a time token, a clock or the
// end marker, and only a control byte can end a line (LF, CR), end a name's
// text (NUL) or end the listing (Ctrl-Z). The index marks every ':' and every
// byte below 0x20 of the chunk in one pass over it, one bit per byte, so that
// the scan goes from stop to stop and never looks at the bytes in between.
#ifndef CDLISTPAGE_STOP_INDEX_H_
#define CDLISTPAGE_STOP_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/byte_search.h"

/// The stop bytes of one chunk: each ':' and each byte from 0x00 to 0x1F.
class StopIndex {
 public:
  /// How many bytes past the end of the chunk `index_to_ctrl_z` may read: it
  /// looks at 64 bytes at a time.
  static constexpr std::size_t READ_PAST_END = 63;

  /// An index for chunks of up to `most_bytes` bytes; empty until indexed.
  explicit StopIndex(std::size_t most_bytes);

  /// Indexes the `size` bytes at `begin` up to their first Ctrl-Z, if any,
  /// and yields how many bytes those are; counts the line feeds of all
  /// `size`. READ_PAST_END bytes after them must be readable; what they hold
  /// does not matter.
  std::size_t index_to_ctrl_z(const char* begin, std::size_t size);

  /// How many line feeds the `size` bytes last indexed hold, those after a
  /// Ctrl-Z too.
  std::size_t line_feeds() const { return line_feeds_; }

  /// How many bytes were indexed: those up to the first Ctrl-Z.
  std::size_t size() const { return size_; }

  /// The first stop byte at or after `p` in the indexed bytes; their end when
  /// there is none.
  const char* next(const char* p) const {
    const std::size_t offset = static_cast<std::size_t>(p - begin_);
    // Mostly there is a stop near: the bits of the 57 or more bytes from `p`.
    // The words past the last are 0.
    const std::uint64_t near = bits_from(bits_.get(), offset);
    if (near != 0) return p + __builtin_ctzll(near);
    for (std::size_t word = offset / 64 + 1; word < words_; ++word) {
      if (bits_[word] != 0) return begin_ + word * 64 + __builtin_ctzll(bits_[word]);
    }
    return begin_ + size_;
  }

  /// The same for a chunk that may be written to.
  char* next(char* p) const { return p + (next(static_cast<const char*>(p)) - p); }

 private:
  std::unique_ptr<std::uint64_t[]> bits_;  // bit i of word w: byte 64 w + i is a stop
  const char* begin_ = nullptr;
  std::size_t size_ = 0;        // the bytes indexed
  std::size_t line_feeds_ = 0;  // of the bytes given to index
  std::size_t words_ = 0;       // the words that hold their bits; their bits past size_ are 0, and
                                // so are the two words after them
};

#endif  // CDLISTPAGE_STOP_INDEX_H_
