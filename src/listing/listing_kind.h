// The kind of a listing (ListingKind, dialects.h), as the user names it with
// --listing or as its first lines show: a listing of one kind is read by that
// kind's dialects only.
#ifndef CDLISTPAGE_LISTING_LISTING_KIND_H_
#define CDLISTPAGE_LISTING_LISTING_KIND_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "listing/dialects.h"

/// The kinds that --listing names; `automatic` tells them by the first lines.
enum class ListingChoice { automatic, dir, powershell, bare, tree, ls };

/// The choice called `name` (auto, dir, powershell, bare, tree, ls); nullopt for none.
std::optional<ListingChoice> find_listing_choice(std::string_view name);

/// How much of a listing's beginning its kind is told by.
constexpr std::size_t KIND_HEAD_SIZE = 16 * 1024;

/// The kind of the listing whose text begins with `head` (its first
/// KIND_HEAD_SIZE bytes, without a byte-order mark, UTF-16 decoded), by its
/// first lines that hold more than blanks. A listing of bare names is never
/// guessed, and a text that shows no other kind is a dir listing, as a text
/// that is no listing reads as one without entries.
ListingKind kind_by_first_lines(std::string_view head);

/// The kind of a listing that the user chose, `asked`, that begins with
/// `head`: dir and powershell are read alike, tree is Windows's or Linux's.
ListingKind kind_for(ListingChoice asked, std::string_view head);

#endif  // CDLISTPAGE_LISTING_LISTING_KIND_H_
