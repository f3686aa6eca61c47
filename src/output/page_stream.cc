/*
 * Text is copied into one half of a single allocation while kept blocks are only pointed at, and
 * both line up as views in one list. A hand-over passes that list to the sink, then switches to
 * the other half and list, since the sink may still be reading the first. A failed sink call sets
 * a lasting flag that stops further calls. Call flush before destruction, as the destructor hands
 * over no buffered text.
 */
#include "output/page_stream.h"

#include <algorithm>
#include <utility>

PageStream::PageStream(PageSink sink, std::size_t buffer_size, PageSink sink_here)
    : PageStream(
          [sink = std::move(sink)](const PageBlocks& blocks) {
            // Without this, all_of over no blocks would yield true and the sink would never be
            // asked to finish.
            if (blocks.empty()) return sink({});
            return std::all_of(blocks.begin(), blocks.end(),
                               [&sink](std::string_view block) { return sink(block); });
          },
          buffer_size, std::move(sink_here)) {}

PageStream::PageStream(PageBlocksSink sink, std::size_t buffer_size, PageSink sink_here)
    : sink_(std::move(sink)),
      sink_here_(std::move(sink_here)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      buffers_(new char[2 * (buffer_size_ + BUFFER_SLACK)]),
      buffer_(buffers_.get()) {
  for (PageBlocks& blocks : blocks_) blocks.reserve(MOST_BLOCKS);
}

PageStream::~PageStream() {
  if (!failed_) sink_({});
}

char* PageStream::room_after_flush(std::size_t size) {
  if (size > buffer_size_) return nullptr;
  hand_over();
  return failed_ ? nullptr : buffer_;
}

void PageStream::write_beyond_buffer(std::string_view text, bool here) {
  while (!text.empty() && !failed_) {
    // A full buffer goes out only when more text follows: with 4 bytes, "abcdef" hands over "abcd"
    // and leaves "ef" buffered.
    if (buffered_ == buffer_size_) hand_over(here);
    const std::size_t count = std::min(text.size(), buffer_size_ - buffered_);
    std::memcpy(buffer_ + buffered_, text.data(), count);
    buffered_ += count;
    text.remove_prefix(count);
  }
}

void PageStream::gather_buffered() {
  gather({buffer_ + gathered_from_, buffered_ - gathered_from_});
  gathered_from_ = buffered_;
}

void PageStream::gather(std::string_view block) {
  if (block.empty()) return;
  PageBlocks& blocks = blocks_[gathering_];
  if (!blocks.empty() && blocks.back().data() + blocks.back().size() == block.data()) {
    blocks.back() = {blocks.back().data(), blocks.back().size() + block.size()};
  } else {
    blocks.push_back(block);
  }
  gathered_ += block.size();
}

// The 3 covers buffered text, the kept block and later buffered text: 4093 blocks grow to 4096 at
// most.
void PageStream::make_room_for_blocks() {
  // A hand-over gathers the buffered text as a block too.
  if (blocks_[gathering_].size() + 3 > MOST_BLOCKS) hand_over();
}

void PageStream::keep(std::string_view block) {
  make_room_for_blocks();
  // Text written earlier must precede the block to keep the page's order.
  gather_buffered();
  gather(block);
  if (gathered_ >= buffer_size_) hand_over();
}

void PageStream::hand_over(bool here) {
  gather_buffered();
  PageBlocks& blocks = blocks_[gathering_];
  // An empty list would ask the sink to finish instead.
  if (blocks.empty()) return;
  if (!failed_ && here && sink_here_) {
    failed_ = !std::all_of(blocks.begin(), blocks.end(),
                           [this](std::string_view block) { return sink_here_(block); });
  } else if (!failed_) {
    failed_ = !sink_(blocks);
  }
  ++handovers_;
  // The sink is done with the blocks of the hand-over before this one, and
  // with the other buffer, which they were in.
  gathering_ = 1 - gathering_;
  blocks_[gathering_].clear();
  gathered_ = 0;
  char* const first = buffers_.get();
  buffer_ = buffer_ == first ? first + buffer_size_ + BUFFER_SLACK : first;
  buffered_ = 0;
  gathered_from_ = 0;
}

bool PageStream::flush() {
  hand_over();
  if (!failed_) failed_ = !sink_({});
  // Counting the wait as well makes blocks handed over just before it count as done.
  ++handovers_;
  return !failed_;
}
