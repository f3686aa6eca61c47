#include "output/page_stream.h"

#include <algorithm>
#include <utility>

PageStream::PageStream(PageSink sink, std::size_t buffer_size, PageSink block_sink)
    : sink_(std::move(sink)),
      block_sink_(std::move(block_sink)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffers_(new char[2 * (buffer_size_ + BUFFER_SLACK)]),
      buffer_(buffers_.get()) {}

PageStream::~PageStream() {
  if (!failed_) sink_({});
}

char* PageStream::room_after_flush(std::size_t size) {
  if (size > buffer_size_) return nullptr;
  hand_over();
  return failed_ ? nullptr : buffer_;
}

/// Writes text that does not fit in what is left of the buffer, a buffer at a time.
void PageStream::write_beyond_buffer(std::string_view text) {
  while (!text.empty() && !failed_) {
    if (buffered_ == buffer_size_) hand_over();
    const std::size_t count = std::min(text.size(), buffer_size_ - buffered_);
    std::memcpy(buffer_ + buffered_, text.data(), count);
    buffered_ += count;
    text.remove_prefix(count);
  }
}

void PageStream::hand_over() {
  if (!failed_ && buffered_ > 0) failed_ = !sink_({buffer_, buffered_});
  char* const first = buffers_.get();
  buffer_ = buffer_ == first ? first + buffer_size_ + BUFFER_SLACK : first;
  buffered_ = 0;
}

bool PageStream::write_block(std::string_view block) {
  hand_over();
  if (!failed_ && !block.empty()) failed_ = !(block_sink_ ? block_sink_ : sink_)(block);
  return !failed_;
}

bool PageStream::flush() {
  hand_over();
  if (!failed_) failed_ = !sink_({});
  return !failed_;
}
