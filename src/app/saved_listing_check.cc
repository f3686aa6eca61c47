/*
 * Judges a file by its first bytes: they are decoded and scanned as a listing would be, and one
 * entry found is enough. The scanner pulls from the decoder and the decoder from memory, each
 * through a callback.
 */
#include "app/saved_listing_check.h"

#include <algorithm>
#include <cstring>

#include "listing/listing_encoding.h"
#include "listing/listing_scanner.h"
#include "platform/platform.h"

bool reads_as_saved_listing(std::string_view head) {
  // Markup is a page, whatever times its names hold; no listing begins so.
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && head[first] == '<') return false;
  DecodedListing text([&head](char* buffer, std::size_t size, char*, const ChunkPreparer&) {
    // Without a buffer nothing is taken from `head`, as memcpy must not be given a null pointer.
    if (buffer == nullptr) return std::ptrdiff_t{0};
    const std::size_t count = std::min(size, head.size());
    std::memcpy(buffer, head.data(), count);
    head.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  });
  ListingReader listing(
      [&text](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return text.read(buffer, size, next, prepare);
      });
  return listing.scan_for_entry() == ScanResult::entry;
}

bool is_saved_listing(const std::string& name) {
  File file;
  if (!is_disk_file(name) || !file.open_for_reading(name)) return false;
  std::string head(SAVED_LISTING_HEAD_SIZE, '\0');
  std::size_t size = 0;
  // A read may yield fewer bytes than asked, so reading goes on until the head is full or a read
  // yields none.
  for (std::ptrdiff_t count;
       size < head.size() && (count = file.read(head.data() + size, head.size() - size)) > 0;) {
    size += static_cast<std::size_t>(count);
  }
  head.resize(size);
  return reads_as_saved_listing(head);
}
