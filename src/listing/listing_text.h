// The listing's text for the records: held in memory (read in chunks as the
// scanner reads them, up to the first Ctrl-Z) or read part by part from a
// file on a disk by positioned reads, and read line by line in the scanner's
// text mode (LF, CR and CR LF each end a line). Its parts begin and end at
// line ends near fixed offsets, so that each part's bounds are found from
// its own bytes, on any thread.
#ifndef CDLISTPAGE_LISTING_LISTING_TEXT_H_
#define CDLISTPAGE_LISTING_LISTING_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_source.h"
#include "platform/byte_search.h"

/// How reading a listing's bytes through to their end went.
enum class ListingRead {
  ended,    // every byte up to the first Ctrl-Z, or to the end, was handed on
  failed,   // reading failed, which the source knows the cause of
  stopped,  // what took the bytes stopped the reading
};

/// Hands the listing's bytes on to `take` in chunks of at most `chunk_size`,
/// up to its first Ctrl-Z; a chunk that `take` refuses (false) stops it.
ListingRead read_listing_chunks(const ListingSource& source, std::size_t chunk_size,
                                const std::function<bool(std::string_view chunk)>& take);

/// Appends the listing's bytes to `text`, up to its first Ctrl-Z; false when
/// reading failed, which the source knows the cause of.
bool read_listing_text(const ListingSource& source, std::size_t chunk_size, std::string& text);

/// A listing source whose first bytes are read before the listing is, so that
/// its kind is told by them, and then handed out first.
class ListingHead {
 public:
  /// Reads the first `size` bytes of the source, or all of a shorter listing.
  ListingHead(ListingSource source, std::size_t size);

  /// The bytes read first.
  std::string_view head() const { return head_; }

  /// Reads as a listing source does: the head first, then the source's bytes.
  std::ptrdiff_t read(char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare);

 private:
  ListingSource source_;
  std::string head_;
  std::size_t handed_out_ = 0;     // of the head
  std::ptrdiff_t end_result_ = 1;  // the source's end or error, where reading the head met it
};

/// The lines of a listing's text, one at a time, each without its line end.
class TextLines {
 public:
  explicit TextLines(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

  /// The next line, a view into the text; nullopt at its end. Inline: the
  /// parts' loops call it for every line.
  std::optional<std::string_view> next() {
    if (at_ >= text_.size()) return std::nullopt;
    const char* const begin = text_.data() + at_;
    const char* const end = text_.data() + text_.size();
    const char* const line_end = find_first_of(begin, end, '\n', '\r', '\n');
    at_ = static_cast<std::size_t>(line_end - text_.data()) + 1;
    if (line_end != end && *line_end == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
    return std::string_view(begin, static_cast<std::size_t>(line_end - begin));
  }

  /// Where the next line begins.
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_;
};

/// The lines of a listing read from its source chunk by chunk, up to its first
/// Ctrl-Z, as TextLines reads them: only the line being read and the chunk it
/// is in are held.
class SourceLines {
 public:
  SourceLines(const ListingSource& source, std::size_t chunk_size)
      : source_(source), chunk_size_(std::max<std::size_t>(chunk_size, 1)) {}

  /// The next line, valid until the next call; nullopt at the listing's end,
  /// or when reading failed.
  std::optional<std::string_view> next();

  /// True when reading the listing failed; the source knows why.
  bool failed() const { return failed_; }

 private:
  /// Reads the next chunk after what is held; false at the listing's end.
  bool read_chunk();

  const ListingSource& source_;
  std::size_t chunk_size_;
  std::string held_;  // the bytes read and not yet handed out, from `at_` on
  std::size_t at_ = 0;
  bool ended_ = false;  // the source has no more
  bool failed_ = false;
};

/// Reads up to `size` bytes of a listing's text from `at` into `buffer`: how
/// many, 0 at its end, or -1 when reading failed, with the errno value in
/// `error`. Called on several threads at once.
using PositionedRead =
    std::function<std::ptrdiff_t(char* buffer, std::size_t size, std::uint64_t at, int& error)>;

/// A listing's text as its parts read it: held in memory, or read by
/// positioned reads, part by part, never held whole.
class ListingBytes {
 public:
  /// The text in memory, which stays as it is while it is read.
  explicit ListingBytes(std::string_view text) : text_(text), size_(text.size()) {}
  /// The text of `size` bytes that `read` reads.
  ListingBytes(PositionedRead read, std::size_t size) : read_(std::move(read)), size_(size) {}

  std::size_t size() const { return size_; }

  /// The text from `at` on, `size` bytes or fewer at its end: in memory, or
  /// read into `buffer`, which is grown to `size` where it is smaller, never
  /// shrunk; nullopt when reading failed, with the errno value in `error`. On
  /// any thread.
  std::optional<std::string_view> view(std::size_t at, std::size_t size, std::string& buffer,
                                       int& error) const;

 private:
  std::string_view text_;
  PositionedRead read_;  // none for text in memory
  std::size_t size_;
};

/// The text of a part: its lines that begin at or after `from` and before `to`,
/// and where it begins in the listing.
struct PartText {
  std::size_t begin = 0;
  std::string_view text;
};

/// Reads the part of the listing's lines that begin in [from, to): a part of
/// the text from the first line start at or after `from` (the text's start for
/// 0) to the first at or after `to` (or the text's end), where the line that
/// runs across `to` is read whole. Parts so cut at offsets one after the other
/// cover the text. Nullopt when reading failed, with the errno value in `error`.
std::optional<PartText> read_part_text(const ListingBytes& bytes, std::size_t from, std::size_t to,
                                       std::string& buffer, int& error);

/// Reads the line that ends where a line begins at `at`, without its line
/// end (LF, CR LF or CR): the bytes back to the line end before it, or to the
/// text's start. Nullopt when reading failed, with the errno value in `error`.
std::optional<std::string_view> read_line_before(const ListingBytes& bytes, std::size_t at,
                                                 std::string& buffer, int& error);

#endif  // CDLISTPAGE_LISTING_LISTING_TEXT_H_
