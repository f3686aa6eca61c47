// A listing that can be read only once (from a pipe, a terminal or a FIFO),
// or only as it is decoded (UTF-16 from any source), copied as the text that
// its parts read into a temporary file: the records then read it by
// positioned reads of its parts, as a listing file on a disk, holding no more
// of it whatever its size. The records need what the whole listing tells
// (its code page, the order of its dates) before the first of them is made,
// so such a listing is read through once before its records are.
#ifndef CDLISTPAGE_LISTING_LISTING_SPOOL_H_
#define CDLISTPAGE_LISTING_LISTING_SPOOL_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "listing/listing_scanner.h"
#include "listing/listing_text.h"
#include "platform/platform.h"

/// The text of one listing, copied into a temporary file of its own, which
/// is gone once the spool is.
class ListingSpool {
 public:
  /// Copies the source's text, up to its first Ctrl-Z, into a new temporary
  /// file, in chunks of `chunk_size`: `ended` once all of it is copied,
  /// `failed` when reading the listing failed (the source knows why), and
  /// `stopped` when the temporary file could not be made or written (its
  /// `name` and `error` tell why).
  ListingRead copy(const ListingSource& source, std::size_t chunk_size);

  /// How many bytes of text were copied.
  std::uint64_t size() const { return size_; }

  /// Reads the text copied, as a listing's positioned reads do: on several
  /// threads at once.
  std::ptrdiff_t read_at(char* buffer, std::size_t size, std::uint64_t at, int& error) const {
    return temporary_.file().read_at(buffer, size, at, error);
  }

  /// The temporary file's name, and the errno value of what failed in making
  /// or writing it.
  const std::string& name() const { return temporary_.name(); }
  int error() const { return temporary_.file().error(); }

 private:
  TemporaryFile temporary_;
  std::uint64_t size_ = 0;
};

#endif  // CDLISTPAGE_LISTING_LISTING_SPOOL_H_
