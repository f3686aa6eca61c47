// The listing held whole, for the records: its bytes read in chunks as the
// scanner reads them, up to the first Ctrl-Z, then read line by line in the
// scanner's text mode (LF, CR and CR LF each end a line), and cut into parts
// that can be read on their own.
#ifndef CDLISTPAGE_LISTING_LISTING_TEXT_H_
#define CDLISTPAGE_LISTING_LISTING_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_scanner.h"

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

  /// The next line, a view into the text; nullopt at its end.
  std::optional<std::string_view> next();

  /// Where the next line begins.
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_;
};

/// Where the parts of `text` end, each about `part_size` bytes, the last at
/// the text's end: a part ends after an empty line, as no PowerShell table
/// runs across one, so each part's lines read the same on their own.
std::vector<std::size_t> part_ends(std::string_view text, std::size_t part_size);

#endif  // CDLISTPAGE_LISTING_LISTING_TEXT_H_
