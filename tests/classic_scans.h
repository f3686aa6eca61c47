// The classic page of a listing in memory written both ways, scanned front
// to back and in parts, for the tests and the fuzz target to compare.
#ifndef CDLISTPAGE_TESTS_CLASSIC_SCANS_H_
#define CDLISTPAGE_TESTS_CLASSIC_SCANS_H_

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "pipeline/classic_parts.h"

/// The page lines and the findings of a scan, as the classic page writes them.
struct ScannedPage {
  std::string lines;
  ClassicScan scan;
};

/// Everything that the two ways of writing the page must agree on.
inline std::string described(const ScannedPage& page) {
  std::ostringstream out;
  out << page.lines << "\n-- entries " << page.scan.entries << ", names with NUL "
      << page.scan.names_with_nul << " first on line " << page.scan.first_nul_line << ", failed "
      << page.scan.failed;
  for (const UnreadTable& table : page.scan.unread_tables) {
    out << "\n-- unread table [" << table.heading << "] " << table.lines << " lines from line "
        << table.first_line;
  }
  return out.str();
}

/// A page sink that gathers the page in `text`.
inline PageSink sink_into(std::string& text) {
  return [&text](std::string_view block) {
    text.append(block);
    return true;
  };
}

/// The page of `listing` scanned front to back, as it is read from a file in
/// chunks that end where the parts' chunks end.
inline ScannedPage scanned_whole(const std::string& listing, const ClassicNames& names,
                                 const ClassicParts& parts) {
  std::size_t taken = 0;
  ListingReader reader(
      [&](char* buffer, std::size_t size, char*, const ChunkPreparer&) -> std::ptrdiff_t {
        if (buffer == nullptr) return 0;
        const std::size_t chunk = taken == 0 ? parts.first_chunk_size : parts.chunk_size;
        const std::size_t count = std::min({size, chunk, listing.size() - taken});
        std::memcpy(buffer, listing.data() + taken, count);
        taken += count;
        return static_cast<std::ptrdiff_t>(count);
      },
      parts.chunk_size);
  ScannedPage page;
  {
    PageStream out(sink_into(page.lines));
    write_scanned_entries(reader, out, names, false, page.scan);
    out.flush();
  }
  return page;
}

/// The page of `listing` read in parts, through a sink that, as a page
/// written behind does, reads each block again at its next call, where it
/// must not have changed.
inline ScannedPage scanned_in_parts(const std::string& listing, const ClassicNames& names,
                                    const ClassicParts& parts) {
  ScannedPage page;
  std::string_view kept;
  std::string kept_copy;
  bool kept_changed = false;
  {
    PageStream out([&](std::string_view block) {
      kept_changed = kept_changed || kept != kept_copy;
      page.lines.append(block);
      kept = block;
      kept_copy.assign(block);
      return true;
    });
    write_classic_parts(
        [&listing](char* buffer, std::size_t size, std::uint64_t at, int&) -> std::ptrdiff_t {
          if (at >= listing.size()) return 0;
          const std::size_t count = std::min<std::size_t>(size, listing.size() - at);
          std::memcpy(buffer, listing.data() + at, count);
          return static_cast<std::ptrdiff_t>(count);
        },
        listing.size(), out, names, parts, page.scan);
    out.flush();
  }
  // The scan fails where a block changed ahead of the sink's next call.
  page.scan.failed = page.scan.failed || kept_changed;
  return page;
}

#endif  // CDLISTPAGE_TESTS_CLASSIC_SCANS_H_
