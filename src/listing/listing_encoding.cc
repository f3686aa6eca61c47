#include "listing/listing_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/utf8_text.h"

namespace {

constexpr std::string_view UTF16_LITTLE_ENDIAN_MARK = "\xFF\xFE";
constexpr std::string_view UTF16_BIG_ENDIAN_MARK = "\xFE\xFF";

/// The size of the system's pages, as a file's bytes are held in its cache.
constexpr std::size_t FILE_PAGE_SIZE = 4096;

/// The most bytes of UTF-16 read at once: a scan's chunk of ASCII text.
constexpr std::size_t MOST_RAW_READ = 2 * ListingReader::DEFAULT_CHUNK_SIZE;

bool begins_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

ListingEncoding encoding_of(std::string_view head) {
  if (begins_with_byte_order_mark(head)) return ListingEncoding::utf8_with_mark;
  if (begins_with(head, UTF16_LITTLE_ENDIAN_MARK)) return ListingEncoding::utf16_little_endian;
  if (begins_with(head, UTF16_BIG_ENDIAN_MARK)) return ListingEncoding::utf16_big_endian;
  head = head.substr(0, ENCODING_HEAD_SIZE);
  if (head.size() < 4 || head.size() % 2 != 0) return ListingEncoding::eight_bit;
  for (std::size_t i = 0; i < head.size(); i += 2) {
    if (head[i] == '\0' || head[i + 1] != '\0') return ListingEncoding::eight_bit;
  }
  return ListingEncoding::utf16_little_endian;
}

std::size_t byte_order_mark_size(ListingEncoding encoding, std::string_view head) {
  switch (encoding) {
    case ListingEncoding::utf8_with_mark:
      return UTF8_BYTE_ORDER_MARK.size();
    case ListingEncoding::utf16_little_endian:
      return begins_with(head, UTF16_LITTLE_ENDIAN_MARK) ? UTF16_LITTLE_ENDIAN_MARK.size() : 0;
    case ListingEncoding::utf16_big_endian:
      return UTF16_BIG_ENDIAN_MARK.size();
    default:
      return 0;
  }
}

DecodedListing::DecodedListing(ListingSource source)
    : source_(std::move(source)), no_preparing_([](char*, std::size_t) {}) {}

ListingEncoding DecodedListing::encoding() {
  if (encoding_) return *encoding_;
  // The head is read without reading ahead: the chunk read ahead would be
  // the scan's for an 8-bit listing, but this source's for a UTF-16 one.
  std::size_t got = 0;
  // The source may return fewer bytes than asked for, so this repeats until the head is full or
  // the source ends.
  while (got < ENCODING_HEAD_SIZE) {
    const std::ptrdiff_t count =
        source_(head_ + got, ENCODING_HEAD_SIZE - got, nullptr, no_preparing_);
    if (count <= 0) {
      source_ended_ = true;
      end_result_ = count;
      break;
    }
    got += static_cast<std::size_t>(count);
  }
  const std::string_view head(head_, got);
  encoding_ = encoding_of(head);
  raw_ = head_ + byte_order_mark_size(*encoding_, head);
  raw_end_ = head_ + got;
  if (*encoding_ == ListingEncoding::utf16_little_endian ||
      *encoding_ == ListingEncoding::utf16_big_endian) {
    decoder_.emplace(*encoding_ == ListingEncoding::utf16_big_endian);
  }
  return *encoding_;
}

std::ptrdiff_t DecodedListing::read_head_or_utf16(char* buffer, std::size_t size, char* next,
                                                  const ChunkPreparer& prepare) {
  if (buffer == nullptr) return source_(nullptr, 0, nullptr, prepare);
  encoding();
  if (decoder_) return read_utf16(buffer, size);
  if (head_handed_on_) return source_ended_ ? end_result_ : source_(buffer, size, next, prepare);
  // The head first, then as much of the listing as makes the chunk end where
  // a whole chunk of the listing would, so that later reads begin there.
  const std::size_t head = std::min(static_cast<std::size_t>(raw_end_ - raw_), size);
  std::memcpy(buffer, raw_, head);
  raw_ += head;
  if (raw_ != raw_end_) return static_cast<std::ptrdiff_t>(head);
  head_handed_on_ = true;
  passing_through_ = !source_ended_;
  // Counts the mark too: with a size of 65536 and a marked UTF-8 listing, 13 bytes come from the
  // head and 65520 are asked for, so the chunk holds 65533 bytes and ends at listing offset 65536.
  const std::size_t read_so_far = static_cast<std::size_t>(raw_end_ - head_);
  if (source_ended_ || size <= read_so_far) {
    return head > 0 || !source_ended_ ? static_cast<std::ptrdiff_t>(head) : end_result_;
  }
  const std::ptrdiff_t count = source_(buffer + head, size - read_so_far, nullptr, no_preparing_);
  if (count > 0) return static_cast<std::ptrdiff_t>(head) + count;
  source_ended_ = true;
  end_result_ = count;
  return head > 0 ? static_cast<std::ptrdiff_t>(head) : count;
}

std::ptrdiff_t DecodedListing::read_utf16(char* buffer, std::size_t size) {
  // The chunk is filled, but at the listing's end: so the text's chunks end
  // where those of the same text in 8 bits do, and where the parts' do, as
  // the scan's look back for a table's heading sees no further than a chunk.
  std::size_t filled = 0;
  while (filled < size) {
    if (pending_from_ < pending_.size()) {
      filled += hand_out_pending(buffer + filled, size - filled);
    } else if (raw_ != raw_end_) {
      filled = decode_raw(buffer, filled, size);
    } else if (source_ended_) {
      if (finished_) break;
      finish_decoding();
    } else if (const std::ptrdiff_t count = read_raw(size - filled); count < 0) {
      // A read that failed ends the text: what was decoded before it goes
      // out first, then the failure.
      return filled > 0 ? static_cast<std::ptrdiff_t>(filled) : count;
    }
  }
  return filled > 0 ? static_cast<std::ptrdiff_t>(filled) : end_result_;
}

std::size_t DecodedListing::decode_raw(char* buffer, std::size_t filled, std::size_t size) {
  filled = static_cast<std::size_t>(
      decoder_->decode(raw_, raw_end_, buffer + filled, buffer + size) - buffer);
  if (raw_ != raw_end_) {  // the rest of the bytes read, which the chunk has no room for
    pending_.resize(Utf16Decoder::most_text(static_cast<std::size_t>(raw_end_ - raw_)));
    pending_.resize(static_cast<std::size_t>(
        decoder_->decode(raw_, raw_end_, pending_.data(), pending_.data() + pending_.size()) -
        pending_.data()));
    pending_from_ = 0;
  }
  return filled;
}

void DecodedListing::finish_decoding() {
  finished_ = true;
  pending_.resize(Utf16Decoder::most_text(0));
  pending_.resize(static_cast<std::size_t>(decoder_->finish(pending_.data()) - pending_.data()));
  pending_from_ = 0;
}

std::ptrdiff_t DecodedListing::read_raw(std::size_t room) {
  if (!raw_buffer_) {
    raw_buffer_.reset(new char[2 * FILE_PAGE_SIZE + MOST_RAW_READ]);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw_buffer_.get());
    raw_pages_ = raw_buffer_.get() + (-at & (FILE_PAGE_SIZE - 1));
    raw_read_ = static_cast<std::size_t>(raw_end_ - head_);
  }
  // Each read begins as far past a page's start in the buffer as it is in
  // the listing, where the system copies a file's pages several times
  // quicker than to any other place; ASCII text, the most of any listing,
  // fills what is left of the chunk but for a page. The raw bytes are not
  // read ahead: a listing file is read ahead as it is decoded, above this
  // source.
  const std::size_t pages = std::max<std::size_t>(2 * room / FILE_PAGE_SIZE, 2) - 1;
  const std::size_t wanted = std::min(pages * FILE_PAGE_SIZE, MOST_RAW_READ);
  char* const raw = raw_pages_ + raw_read_ % FILE_PAGE_SIZE;
  const std::ptrdiff_t count = source_(raw, wanted, nullptr, no_preparing_);
  if (count <= 0) {
    source_ended_ = true;
    end_result_ = count;
    finished_ = count < 0;
    return count;
  }
  raw_read_ += static_cast<std::size_t>(count);
  raw_ = raw;
  raw_end_ = raw + count;
  return count;
}

std::size_t DecodedListing::hand_out_pending(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, pending_.size() - pending_from_);
  std::memcpy(buffer, pending_.data() + pending_from_, count);
  pending_from_ += count;
  return count;
}
