#include "output/page_stream.h"

#include <algorithm>
#include <utility>

PageStream::PageStream(PageSink sink, std::size_t buffer_size, PageSink sink_here)
    : sink_(std::move(sink)),
      sink_here_(std::move(sink_here)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffers_(new char[2 * (buffer_size_ + BUFFER_SLACK)]),
      buffer_(buffers_.get()) {}

PageStream::~PageStream() {
  if (!failed_) sink_({});
}

char* PageStream::room_after_flush(std::size_t size) {
  if (size > buffer_size_) return nullptr;
  hand_over(sink_);
  return failed_ ? nullptr : buffer_;
}

void PageStream::write_beyond_buffer(std::string_view text, const PageSink& sink) {
  while (!text.empty() && !failed_) {
    if (buffered_ == buffer_size_) hand_over(sink);
    const std::size_t count = std::min(text.size(), buffer_size_ - buffered_);
    std::memcpy(buffer_ + buffered_, text.data(), count);
    buffered_ += count;
    text.remove_prefix(count);
  }
}

void PageStream::hand_over(const PageSink& sink) {
  if (!failed_ && buffered_ > 0) failed_ = !sink({buffer_, buffered_});
  char* const first = buffers_.get();
  buffer_ = buffer_ == first ? first + buffer_size_ + BUFFER_SLACK : first;
  buffered_ = 0;
}

bool PageStream::flush() {
  hand_over(sink_);
  if (!failed_) failed_ = !sink_({});
  return !failed_;
}
