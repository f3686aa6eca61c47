#include "listing/utf16_listing_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

#include "platform/in_order.h"
#include "text/utf16.h"

namespace {

/// How many bytes of the listing one positioned read reads at most, in
/// whole blocks (one at least): as its text is read, and as it is surveyed.
constexpr std::size_t BYTES_READ_AT_ONCE = 64 * 1024;
constexpr std::size_t BYTES_SURVEYED_AT_ONCE = 256 * 1024;

/// The size of the system's pages, as the file's bytes are held in its cache.
constexpr std::size_t FILE_PAGE_SIZE = 4096;

}  // namespace

Utf16ListingText::Utf16ListingText(PositionedRead raw, std::uint64_t size, bool big_endian,
                                   std::uint64_t file_offset, std::size_t block_size)
    : raw_(std::move(raw)),
      raw_size_(size),
      big_endian_(big_endian),
      file_offset_(file_offset),
      block_size_(std::max<std::uint64_t>(2, block_size & ~std::size_t{1})) {
  while (raw_size_ / block_size_ >= MOST_BLOCKS) block_size_ *= 2;
  text_begins_.assign(static_cast<std::size_t>((raw_size_ + block_size_ - 1) / block_size_) + 1, 0);
}

bool Utf16ListingText::survey(int& error) {
  const std::size_t blocks_at_once = blocks_in(BYTES_SURVEYED_AT_ONCE);
  const std::size_t reads = (blocks() + blocks_at_once - 1) / blocks_at_once;
  const std::size_t slots = helping_threads() + 2;
  // Each slot's bytes read, its blocks' text, the errno value of its read or
  // 0, and whether its helper ran short of memory: its blocks are then
  // surveyed again as they are taken, on this thread.
  std::vector<RawBlocks> raws(slots);
  std::vector<std::unique_ptr<char[]>> texts(slots);
  std::vector<int> errors(slots);
  std::vector<char> short_of_memory(slots);
  const auto survey_blocks = [&](std::size_t read, std::size_t slot) {
    const std::size_t first = read * blocks_at_once;
    const std::size_t end = std::min(first + blocks_at_once, blocks());
    errors[slot] = 0;
    if (!read_blocks(first, end, raws[slot], errors[slot])) return;
    if (!texts[slot]) texts[slot].reset(new char[most_block_text()]);
    char* const text = texts[slot].get();
    for (std::size_t block = first; block != end; ++block) {
      text_begins_[block + 1] =
          static_cast<std::uint64_t>(decode_block(block, raws[slot], text) - text);
    }
  };
  work_in_order(
      reads, slots,
      [&](std::size_t read, std::size_t slot) {
        short_of_memory[slot] = false;
        try {
          survey_blocks(read, slot);
        } catch (const std::bad_alloc&) {
          raws[slot] = RawBlocks();
          texts[slot].reset();
          short_of_memory[slot] = true;
        }
      },
      [&](std::size_t read, std::size_t slot) {
        if (short_of_memory[slot]) survey_blocks(read, slot);
        error = errors[slot];
        return error == 0;
      });
  if (error != 0) return false;
  std::partial_sum(text_begins_.begin(), text_begins_.end(), text_begins_.begin());
  return true;
}

std::ptrdiff_t Utf16ListingText::read_at(char* buffer, std::size_t count, std::uint64_t at,
                                         int& error) const {
  if (at >= size()) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size() - at));
  std::size_t block = static_cast<std::size_t>(
      std::upper_bound(text_begins_.begin(), text_begins_.end(), at) - text_begins_.begin() - 1);
  const std::unique_ptr<char[]> text(new char[most_block_text()]);
  RawBlocks raw;
  const std::size_t blocks_at_once = blocks_in(BYTES_READ_AT_ONCE);
  std::size_t written = 0;
  while (written < count) {
    std::size_t end = block + 1;
    while (end < blocks() && end - block < blocks_at_once && text_begins_[end] < at + count) {
      ++end;
    }
    if (!read_blocks(block, end, raw, error)) return -1;
    for (; block != end && written != count; ++block) {
      const std::size_t decoded =
          static_cast<std::size_t>(decode_block(block, raw, text.get()) - text.get());
      const std::uint64_t surveyed = text_begins_[block + 1] - text_begins_[block];
      const std::size_t skipped = static_cast<std::size_t>(at + written - text_begins_[block]);
      const std::size_t copied = static_cast<std::size_t>(std::min<std::uint64_t>(
          {std::min<std::uint64_t>(decoded, surveyed) - std::min(decoded, skipped),
           count - written}));
      std::memcpy(buffer + written, text.get() + skipped, copied);
      written += copied;
      // A block that decodes to other text than it did when surveyed was
      // changed since: the read ends there.
      if (decoded != surveyed) return static_cast<std::ptrdiff_t>(written);
    }
  }
  return static_cast<std::ptrdiff_t>(written);
}

bool Utf16ListingText::read_blocks(std::size_t first, std::size_t end, RawBlocks& raw,
                                   int& error) const {
  raw.from = first == 0 ? 0 : first * block_size_ - 2;
  const std::uint64_t to = std::min(end * block_size_ + 2, raw_size_);
  const std::size_t wanted = static_cast<std::size_t>(to - raw.from);
  if (raw.room_size < wanted + FILE_PAGE_SIZE) {
    raw.room_size = wanted + FILE_PAGE_SIZE;
    raw.room.reset(new char[raw.room_size]);
  }
  // The system copies the file's pages into a buffer at the same place in a
  // page several times quicker than into one at another.
  const std::uintptr_t room = reinterpret_cast<std::uintptr_t>(raw.room.get());
  raw.bytes = raw.room.get() + ((file_offset_ + raw.from - room) & (FILE_PAGE_SIZE - 1));
  raw.size = 0;
  while (raw.size < wanted) {
    const std::ptrdiff_t count =
        raw_(raw.bytes + raw.size, wanted - raw.size, raw.from + raw.size, error);
    if (count < 0) {
      if (error == 0) error = EIO;
      return false;
    }
    if (count == 0) break;  // the listing is shorter than it was
    raw.size += static_cast<std::size_t>(count);
  }
  return true;
}

char* Utf16ListingText::decode_block(std::size_t block, const RawBlocks& raw, char* out) const {
  const std::uint64_t raw_end = raw.from + raw.size;
  const auto pair_at = [&](std::uint64_t at) {
    return at >= raw.from && at + 4 <= raw_end &&
           is_surrogate_pair(raw.bytes + (at - raw.from), big_endian_);
  };
  std::uint64_t begin = block * block_size_;
  std::uint64_t end = std::min(begin + block_size_, raw_size_);
  if (begin != 0 && pair_at(begin - 2)) begin += 2;
  if (end != raw_size_ && pair_at(end - 2)) end += 2;
  end = std::min(end, raw_end);
  begin = std::min(begin, end);
  Utf16Decoder decoder(big_endian_);
  const char* in = raw.bytes + (begin - raw.from);
  return decoder.finish(
      decoder.decode(in, raw.bytes + (end - raw.from), out, out + most_block_text()));
}

std::size_t Utf16ListingText::most_block_text() const {
  return Utf16Decoder::most_text(static_cast<std::size_t>(block_size_) + 2);
}

std::size_t Utf16ListingText::blocks_in(std::size_t bytes) const {
  return std::max<std::size_t>(1, bytes / static_cast<std::size_t>(block_size_));
}
