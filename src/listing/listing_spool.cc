/*
 * Drains a listing source into the temporary file, counting the bytes written.
 */
#include "listing/listing_spool.h"

#include <string_view>

ListingRead ListingSpool::copy(const ListingSource& source, std::size_t chunk_size) {
  if (!temporary_.open()) return ListingRead::stopped;
  return read_listing_chunks(source, chunk_size, [this](std::string_view chunk) {
    // False makes read_listing_chunks release the source and return `stopped`.
    if (!temporary_.file().write(chunk)) return false;
    size_ += chunk.size();
    return true;
  });
}
