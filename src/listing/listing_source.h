// Where a listing's bytes come from as it is read front to back in chunks:
// the source that the scanner and the line readers read.
#ifndef CDLISTPAGE_LISTING_LISTING_SOURCE_H_
#define CDLISTPAGE_LISTING_LISTING_SOURCE_H_

#include <cstddef>
#include <functional>

/// The work that the reader does on each chunk before it scans it, which may
/// be done as soon as the chunk's bytes are read, on the thread that read them.
using ChunkPreparer = std::function<void(char* chunk, std::size_t size)>;

/// Where the listing's bytes come from: fills `buffer` with up to `size` bytes
/// and returns how many it stored, 0 at the end of the listing, or a negative
/// number when reading failed. `next` is the buffer of the next call, which a
/// source may read into ahead, until that call, while the reader works on
/// `buffer`; a source that does so on a thread of its own calls `prepare`
/// there with what it read, and the reader finds the chunk prepared. A call
/// without a buffer, when the reader goes before the listing's end, asks the
/// source to be done with `next`.
using ListingSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size, char* next,
                                                   const ChunkPreparer& prepare)>;

#endif  // CDLISTPAGE_LISTING_LISTING_SOURCE_H_
