// The classic page of a `dir` listing: the entries that the scanner finds,
// written as the page's lines. A listing file on a disk is cut into parts at
// its empty lines, each part scanned, and its lines written, on a helper
// thread into a page text of its own, and the parts' texts go to the page in
// order; any other listing is scanned on the run's thread as it is read.
#ifndef CDLISTPAGE_PIPELINE_CLASSIC_PARTS_H_
#define CDLISTPAGE_PIPELINE_CLASSIC_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "listing/listing_scanner.h"
#include "listing/listing_text.h"
#include "output/page_stream.h"
#include "text/code_page.h"

/// The code pages that the names of the page's entries are read in.
struct ClassicNames {
  CodePage code_page;  // the one named, or raw for the listing's own bytes
  /// Where the listing tells its code page (no code page named, 8-bit text):
  /// that one, which a name that is not UTF-8 is read in; the first entry is
  /// scanned before it is taken up, as it is once the listing's first chunk
  /// is read.
  std::optional<CodePage> told;
};

/// What a scan found besides the page's lines.
struct ClassicScan {
  std::size_t entries = 0;                 // `.` and `..` too
  std::vector<UnreadTable> unread_tables;  // in the listing's order
  std::size_t names_with_nul = 0;
  std::size_t first_nul_line = 0;  // counted from 1 by line feeds
  bool ended = false;              // the scan met the listing's end marker
  bool failed = false;             // reading the listing failed
  int error = 0;                   // the errno value of a positioned read that failed
};

/// Writes the entries that `listing` finds to `page`, until the listing or
/// the page ends or fails; the scan's findings into `scan`. With
/// `told_taken_up`, the names are read in the code page that the listing
/// tells from the first entry on, as they are after the listing's first.
void write_scanned_entries(ListingReader& listing, PageStream& page, const ClassicNames& names,
                           bool told_taken_up, ClassicScan& scan);

/// How a listing file is cut into parts.
struct ClassicParts {
  static constexpr std::size_t DEFAULT_PART_SIZE = 256 * 1024;

  std::size_t part_size = DEFAULT_PART_SIZE;  // where a part begins: at or after a multiple of it
  /// The most listing text that the parts held at once are cut for: where
  /// more parts are held than this holds of part_size, they are smaller.
  std::size_t held_most = 5 * 1024 * 1024;
  /// The bytes of the listing's first chunk, and of every chunk after it, as
  /// the scan on the run's thread reads them: each part's chunks end where
  /// those do, so that a look back in a chunk sees what it sees there.
  std::size_t first_chunk_size = 16 * 1024;
  std::size_t chunk_size = ListingReader::DEFAULT_CHUNK_SIZE;
};

/// Writes the page's lines of the listing text of `size` bytes that `read`
/// reads, its parts scanned on every core; the page text that precedes them
/// is written already, the footer is not.
void write_classic_parts(const PositionedRead& read, std::uint64_t size, PageStream& page,
                         const ClassicNames& names, const ClassicParts& parts, ClassicScan& scan);

#endif  // CDLISTPAGE_PIPELINE_CLASSIC_PARTS_H_
