// How the record writers make their rows: each writer's Rows writes the rows
// of one folder's entries, on any thread, into the RowBuffer of a batch of
// records, which the writer later puts in the page whole.
#ifndef CDLISTPAGE_RECORD_ROWS_H_
#define CDLISTPAGE_RECORD_ROWS_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "output/page_stream.h"
#include "records/record.h"

/// Rows written ahead of the page, one after another.
class RowBuffer {
 public:
  RowBuffer() = default;
  RowBuffer(RowBuffer&& other) noexcept { *this = std::move(other); }
  RowBuffer& operator=(RowBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  /// Room for `size` more bytes, and PageStream::BUFFER_SLACK beyond them
  /// that may be overwritten; `commit` then adds what was written there.
  char* reserve(std::size_t size) {
    if (capacity_ - size_ < size + PageStream::BUFFER_SLACK) grow(size + PageStream::BUFFER_SLACK);
    return data_.get() + size_;
  }
  void commit(std::size_t size) { size_ += size; }

  std::string_view text() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  /// The bytes it holds room for.
  std::size_t capacity() const { return capacity_; }
  void clear() { size_ = 0; }

 private:
  /// Room for what is asked, an eighth more and a whole number of pages: the
  /// buffer is kept for part after part, so it grows only a few times, and
  /// holds little beyond the longest part's rows.
  void grow(std::size_t more) {
    constexpr std::size_t PAGE = 4096;
    const std::size_t wanted = size_ + more;
    const std::size_t capacity = (wanted + wanted / 8 + PAGE - 1) / PAGE * PAGE;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

/// Appends the entry's row as `rows` has it (a writer's Rows: `longest_row(entry)`,
/// the most bytes its row takes, and `write_row(entry, out)`, which writes it
/// to `out` and yields its end) to `buffer`.
template <typename Rows>
void append_row(const Rows& rows, const Entry& entry, RowBuffer& buffer) {
  char* const out = buffer.reserve(rows.longest_row(entry));
  buffer.commit(static_cast<std::size_t>(rows.write_row(entry, out) - out));
}

#endif  // CDLISTPAGE_RECORD_ROWS_H_
