// The kind of a listing, as the user names it or as its first lines show, and
// the dialect that reads it: a listing of one kind is read by that kind only.
#ifndef CDLISTPAGE_LISTING_LISTING_KIND_H_
#define CDLISTPAGE_LISTING_LISTING_KIND_H_

#include <cstddef>
#include <optional>
#include <string_view>

/// The kinds that --listing names; `automatic` tells them by the first lines.
enum class ListingKind { automatic, dir, powershell, bare, tree, ls };

/// The kind called `name` (auto, dir, powershell, bare, tree, ls); nullopt for none.
std::optional<ListingKind> find_listing_kind(std::string_view name);

/// The reader of a listing: `dir` reads the listings of dir and PowerShell,
/// each other one a dialect.
enum class ListingDialect { dir, bare, paths, windows_tree, linux_tree, ls };

/// How much of a listing's beginning its kind is told by.
constexpr std::size_t KIND_HEAD_SIZE = 16 * 1024;

/// The reader of a listing of the kind `asked`, whose text begins with `head`
/// (its first KIND_HEAD_SIZE bytes, without a byte-order mark, UTF-16 decoded).
/// A listing of bare names is never guessed, and a text that shows no other
/// kind is read as a dir listing.
ListingDialect dialect_for(ListingKind asked, std::string_view head);

#endif  // CDLISTPAGE_LISTING_LISTING_KIND_H_
