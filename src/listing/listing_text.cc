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

ListingRead read_listing_chunks(const ListingSource& source, std::size_t chunk_size,
                                const std::function<bool(std::string_view chunk)>& take) {
  // Two chunks filled in turn, so that a source may read the next one ahead.
  std::unique_ptr<char[]> chunks(new char[2 * chunk_size]);
  char* data[2] = {chunks.get(), chunks.get() + chunk_size};
  const ChunkPreparer no_preparation = [](char*, std::size_t) {};  // the text needs no index
  for (int filled = 0;; filled ^= 1) {
    const std::ptrdiff_t size = source(data[filled], chunk_size, data[filled ^ 1], no_preparation);
    if (size <= 0) return size == 0 ? ListingRead::ended : ListingRead::failed;
    const void* ctrl_z = std::memchr(data[filled], '\x1a', static_cast<std::size_t>(size));
    const bool taken =
        take(std::string_view(data[filled], ctrl_z ? static_cast<const char*>(ctrl_z) - data[filled]
                                                   : std::size_t(size)));
    if (ctrl_z || !taken) {
      source(nullptr, 0, nullptr, no_preparation);  // the source is done with the chunks
      return taken ? ListingRead::ended : ListingRead::stopped;
    }
  }
}

bool read_listing_text(const ListingSource& source, std::size_t chunk_size, std::string& text) {
  return read_listing_chunks(source, chunk_size, [&text](std::string_view chunk) {
           text.append(chunk);
           return true;
         }) == ListingRead::ended;
}

bool SourceLines::read_chunk() {
  if (ended_) return false;
  held_.erase(0, at_);  // the lines handed out are done with
  at_ = 0;
  const std::size_t held = held_.size();
  held_.resize(held + chunk_size_);
  const ChunkPreparer no_preparation = [](char*, std::size_t) {};
  const std::ptrdiff_t size = source_(&held_[held], chunk_size_, nullptr, no_preparation);
  held_.resize(held + static_cast<std::size_t>(std::max<std::ptrdiff_t>(size, 0)));
  if (size <= 0) {
    ended_ = true;
    failed_ = size < 0;
    return false;
  }
  // The first Ctrl-Z ends the listing: it and every byte after it are dropped.
  const std::size_t ctrl_z = held_.find('\x1a', held);
  if (ctrl_z != std::string::npos) {
    held_.resize(ctrl_z);
    ended_ = true;
    source_(nullptr, 0, nullptr, no_preparation);  // the source is done
  }
  return true;
}

std::optional<std::string_view> SourceLines::next() {
  for (;;) {
    const char* const begin_at = held_.data() + at_;
    const char* const end_at = held_.data() + held_.size();
    const char* const found = find_first_of(begin_at, end_at, '\n', '\r', '\n');
    const std::size_t line_end = found == end_at ? std::string::npos : found - held_.data();
    // A line ends at its LF, or at a CR once the byte after it is known.
    if (line_end != std::string::npos &&
        (held_[line_end] == '\n' || line_end + 1 < held_.size() || ended_)) {
      const std::size_t begin = at_;
      at_ = line_end + 1;
      if (held_[line_end] == '\r' && at_ < held_.size() && held_[at_] == '\n') ++at_;
      return std::string_view(held_).substr(begin, line_end - begin);
    }
    if (!read_chunk()) {
      if (failed_ || at_ >= held_.size()) return std::nullopt;
      if (line_end != std::string::npos) continue;  // a CR last: it ends its line
      const std::size_t begin = at_;
      at_ = held_.size();
      return std::string_view(held_).substr(begin);
    }
  }
}

std::optional<std::string_view> ListingBytes::view(std::size_t at, std::size_t size,
                                                   std::string& buffer, int& error) const {
  if (at >= size_) return std::string_view();
  size = std::min(size, size_ - at);
  if (!read_) return text_.substr(at, size);
  // The buffer only grows: one that held a part before is filled again as it
  // is, with no bytes written ahead of the read.
  if (buffer.size() < size) buffer.resize(size);
  std::size_t filled = 0;
  while (filled < size) {
    const std::ptrdiff_t count = read_(&buffer[filled], size - filled, at + filled, error);
    if (count < 0) return std::nullopt;
    if (count == 0) break;  // the file is shorter than it was
    filled += static_cast<std::size_t>(count);
  }
  return std::string_view(buffer.data(), filled);
}

namespace {

/// The first line start at or after `at` (at least 1) in `text`, whose line
/// end is just before it; npos where the bytes of `text` cannot tell it and
/// more of the listing follows (`more`), else the text's end where no line
/// end is found.
std::size_t line_start_from(std::string_view text, std::size_t at, bool more) {
  const char* const end = text.data() + text.size();
  const char* const line_end =
      find_first_of(text.data() + std::min(at - 1, text.size()), end, '\n', '\r', '\n');
  if (line_end == end) return more ? std::string_view::npos : text.size();
  const std::size_t after = static_cast<std::size_t>(line_end - text.data()) + 1;
  if (*line_end == '\n') return after;
  if (after < text.size()) return text[after] == '\n' ? after + 1 : after;  // CR LF, or CR
  return more ? std::string_view::npos : after;
}

}  // namespace

std::optional<std::string_view> read_line_before(const ListingBytes& bytes, std::size_t at,
                                                 std::string& buffer, int& error) {
  for (std::size_t size = 256;; size *= 2) {
    const std::size_t from = at > size ? at - size : 0;
    std::optional<std::string_view> text = bytes.view(from, at - from, buffer, error);
    if (!text) return std::nullopt;
    std::string_view line = *text;
    if (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      const bool cr_lf = line.back() == '\n' && line.size() > 1 && line[line.size() - 2] == '\r';
      line.remove_suffix(cr_lf ? 2 : 1);
    }
    const std::size_t line_end = line.find_last_of("\r\n");
    if (line_end != std::string_view::npos) return line.substr(line_end + 1);
    if (from == 0) return line;
  }
}

std::optional<PartText> read_part_text(const ListingBytes& bytes, std::size_t from, std::size_t to,
                                       std::string& buffer, int& error) {
  // From the byte before `from`, which tells whether a line begins there, to
  // a sixteenth of the part past `to`, which holds the end of the line that
  // runs across `to` (2 KiB of a part of 32: its line is read with the rest,
  // not by reading the part again); more where a line runs on.
  const std::size_t start = from == 0 ? 0 : from - 1;
  const std::size_t line_after = std::max<std::size_t>((to - from) / 16, 1);
  for (std::size_t size = to - start + line_after;; size *= 2) {
    const std::optional<std::string_view> text = bytes.view(start, size, buffer, error);
    if (!text) return std::nullopt;
    const bool more = text->size() == size && start + size < bytes.size();
    const std::size_t end = line_start_from(*text, to - start, more);
    if (end == std::string_view::npos) continue;
    const std::size_t begin = from == 0 ? 0 : line_start_from(*text, from - start, more);
    return PartText{start + begin, text->substr(begin, end - begin)};
  }
}
