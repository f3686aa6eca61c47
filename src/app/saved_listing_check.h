// Whether a file that the classic page would replace is a saved listing, so
// that a listing named where the page goes is never lost.
#ifndef CDLISTPAGE_SAVED_LISTING_CHECK_H_
#define CDLISTPAGE_SAVED_LISTING_CHECK_H_

#include <cstddef>
#include <string>
#include <string_view>

/// How much of a file is read to tell whether it is a saved listing.
constexpr std::size_t SAVED_LISTING_HEAD_SIZE = 64 * 1024;

/// True when the scan of the page finds an entry in `head`, the first bytes
/// of a file, in any of the encodings a listing is saved in; false for markup
/// (a file that begins with '<').
bool reads_as_saved_listing(std::string_view head);

/// True when `name` is a file on a disk whose first SAVED_LISTING_HEAD_SIZE
/// bytes read as a saved listing; false for any other file, and for one that
/// cannot be read.
bool is_saved_listing(const std::string& name);

#endif  // CDLISTPAGE_SAVED_LISTING_CHECK_H_
