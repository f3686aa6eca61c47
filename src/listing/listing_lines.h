// The listing as whole lines, for the records: read front to back in chunks
// as the scanner reads it, with the same text mode (LF, CR and CR LF end a
// line; the first Ctrl-Z ends the listing).
#ifndef CDLISTPAGE_LISTING_LISTING_LINES_H_
#define CDLISTPAGE_LISTING_LISTING_LINES_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listing/listing_scanner.h"

/// The lines of a listing, one at a time. A line that runs across chunks is
/// gathered whole; any other is a view into the chunk.
class ListingLines {
 public:
  explicit ListingLines(ListingSource source,
                        std::size_t chunk_size = ListingReader::DEFAULT_CHUNK_SIZE);
  ListingLines(const ListingLines&) = delete;
  ListingLines& operator=(const ListingLines&) = delete;
  /// Makes the source be done with the chunks before they go.
  ~ListingLines();

  /// The next line without its line end, valid until the next call; nullopt
  /// at the end of the listing or when reading failed.
  std::optional<std::string_view> next();

  /// True when reading the listing failed; the source knows why.
  bool failed() const { return failed_; }

 private:
  bool fill();

  ListingSource source_;
  std::size_t chunk_size_;
  std::unique_ptr<char[]> chunks_;  // two chunks, filled in turn
  char* data_[2];
  std::size_t filled_next_ = 0;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool source_done_ = false;   // the source met its end or a Ctrl-Z
  bool source_ended_ = false;  // the source returned its end or an error
  bool failed_ = false;
  bool after_cr_ = false;  // the last line ended at a CR, whose LF may open the next chunk
  std::string gathered_;   // a line that runs across chunks
  ChunkPreparer no_preparation_ = [](char*, std::size_t) {};  // the lines need no index
};

#endif  // CDLISTPAGE_LISTING_LISTING_LINES_H_
