/*
 * Cuts a listing into lines, chunk by chunk. next() looks for a line end in the current chunk and
 * calls fill() once that chunk is used up; fill() has the source write the other one and drops
 * everything from a Ctrl-Z on. A line is returned as a view into a chunk or into gathered_, both
 * of which a later call may overwrite.
 */
#include "listing/listing_lines.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_search.h"

ListingLines::ListingLines(ListingSource source, std::size_t chunk_size)
    : source_(std::move(source)),
      chunk_size_(std::max<std::size_t>(chunk_size, 1)),
      chunks_(new char[2 * chunk_size_]) {
  data_[0] = chunks_.get();
  data_[1] = chunks_.get() + chunk_size_;
}

ListingLines::~ListingLines() {
  // A Ctrl-Z sets only source_done_, so the source still gets this call after one.
  if (!source_ended_) source_(nullptr, 0, nullptr, no_preparation_);
}

/// Reads the next chunk; false at the end of the listing or when reading failed.
bool ListingLines::fill() {
  if (source_done_) return false;
  char* const data = data_[filled_next_];
  filled_next_ ^= 1;
  std::ptrdiff_t size = source_(data, chunk_size_, data_[filled_next_], no_preparation_);
  if (size <= 0) {
    source_done_ = source_ended_ = true;
    failed_ = size < 0;
    return false;
  }
  // The first Ctrl-Z ends the listing: it and every byte after it are dropped.
  if (const void* ctrl_z = std::memchr(data, '\x1a', static_cast<std::size_t>(size))) {
    source_done_ = true;
    size = static_cast<const char*>(ctrl_z) - data;
  }
  pos_ = data;
  end_ = data + size;
  return true;
}

std::optional<std::string_view> ListingLines::next() {
  bool gathering = false;
  for (;;) {
    if (pos_ == end_ && !fill()) {
      // A last line without a line end still counts, but one cut short by a read error is dropped.
      if (!gathering || failed_) return std::nullopt;
      return std::string_view(gathered_);
    }
    // When CR ends one chunk and LF opens the next, this keeps the pair from yielding an extra
    // empty line.
    if (after_cr_ && *pos_ == '\n') ++pos_;
    after_cr_ = false;
    const char* const line_end = find_first_of(pos_, end_, '\n', '\r', '\n');
    if (line_end == end_) {
      if (!gathering) gathered_.clear();
      gathering = true;
      // Copied out before fill() hands this chunk back to the source.
      gathered_.append(pos_, end_);
      pos_ = end_;
      continue;
    }
    const std::string_view line(pos_, static_cast<std::size_t>(line_end - pos_));
    pos_ = line_end + 1;
    if (*line_end == '\r') {
      if (pos_ != end_ && *pos_ == '\n') {
        ++pos_;
      } else if (pos_ == end_) {
        after_cr_ = true;
      }
    }
    if (!gathering) return line;
    gathered_.append(line);
    return std::string_view(gathered_);
  }
}
