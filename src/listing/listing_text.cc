#include "listing/listing_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/byte_search.h"

ListingHead::ListingHead(ListingSource source, std::size_t size) : source_(std::move(source)) {
  const ChunkPreparer no_preparing = [](char*, std::size_t) {};
  head_.resize(size);
  std::size_t filled = 0;
  while (filled < size) {
    end_result_ = source_(&head_[filled], size - filled, nullptr, no_preparing);
    if (end_result_ <= 0) break;
    filled += static_cast<std::size_t>(end_result_);
  }
  head_.resize(filled);
}

std::ptrdiff_t ListingHead::read(char* buffer, std::size_t size, char* next,
                                 const ChunkPreparer& prepare) {
  if (buffer != nullptr && handed_out_ < head_.size()) {
    const std::size_t count = std::min(size, head_.size() - handed_out_);
    std::memcpy(buffer, head_.data() + handed_out_, count);
    handed_out_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  if (end_result_ <= 0) return buffer == nullptr ? 0 : end_result_;
  return source_(buffer, size, next, prepare);
}

bool read_listing_text(const ListingSource& source, std::size_t chunk_size, std::string& text) {
  // Two chunks filled in turn, so that a source may read the next one ahead.
  std::unique_ptr<char[]> chunks(new char[2 * chunk_size]);
  char* data[2] = {chunks.get(), chunks.get() + chunk_size};
  const ChunkPreparer no_preparation = [](char*, std::size_t) {};  // the text needs no index
  for (int filled = 0;; filled ^= 1) {
    const std::ptrdiff_t size = source(data[filled], chunk_size, data[filled ^ 1], no_preparation);
    if (size <= 0) return size == 0;
    const void* ctrl_z = std::memchr(data[filled], '\x1a', static_cast<std::size_t>(size));
    text.append(data[filled],
                ctrl_z ? static_cast<const char*>(ctrl_z) - data[filled] : std::size_t(size));
    if (ctrl_z) {
      source(nullptr, 0, nullptr, no_preparation);  // the source is done with the chunks
      return true;
    }
  }
}

std::optional<std::string_view> TextLines::next() {
  if (at_ >= text_.size()) return std::nullopt;
  const char* const begin = text_.data() + at_;
  const char* const end = text_.data() + text_.size();
  const char* const line_end = find_first_of(begin, end, '\n', '\r', '\n');
  at_ = static_cast<std::size_t>(line_end - text_.data()) + 1;
  if (line_end != end && *line_end == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
  return std::string_view(begin, static_cast<std::size_t>(line_end - begin));
}

std::vector<std::size_t> part_ends(std::string_view text, std::size_t part_size) {
  std::vector<std::size_t> ends;
  std::size_t begin = 0;
  while (text.size() - begin > part_size) {
    // The lines from the first line end at or after the guess on, up to the
    // first empty one.
    const char* const guess = text.data() + begin + part_size;
    const char* const line_end = find_first_of(guess, text.data() + text.size(), '\n', '\r', '\n');
    TextLines lines(text, static_cast<std::size_t>(line_end - text.data()));
    lines.next();  // the rest of the line at the guess, or the end of the one before it
    std::optional<std::string_view> line;
    while ((line = lines.next()) && !line->empty()) {
    }
    if (!line || lines.at() >= text.size()) break;
    ends.push_back(begin = lines.at());
  }
  ends.push_back(text.size());
  return ends;
}
