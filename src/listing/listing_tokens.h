// The tests of a listing line's words that every reader of listings shares:
// what the classic page's time token, a size, a kind and the end marker look
// like (a date and a clock are read in listing_dates.h).
#ifndef CDLISTPAGE_LISTING_LISTING_TOKENS_H_
#define CDLISTPAGE_LISTING_LISTING_TOKENS_H_

#include <cstddef>
#include <string_view>

#include "text/code_page.h"

/// The token tests look at a token's first bytes only; one longer than
/// TOKEN_HEAD_SIZE - 1 bytes is no date, clock, size or kind.
constexpr std::size_t TOKEN_HEAD_SIZE = 256;

/// Of each part of a short name, at most this many bytes are kept; a real
/// one has 8 and 3.
constexpr std::size_t SHORT_NAME_PART_SIZE = TOKEN_HEAD_SIZE - 1;

/// True for an ASCII digit.
bool is_digit(char c);

/// The part of a token or name that is used: a NUL ends it.
std::string_view before_nul(std::string_view text);

/// True for a token of 5 to 7 bytes with ':' fourth from the end and a lower
/// case 'a' or 'p' last, such as 9:05a or 10:30p.
bool is_time_token(std::string_view token);

/// What the end marker begins with.
constexpr std::string_view END_MARKER = "listed:";

/// True for a token that begins with END_MARKER.
bool is_end_marker(std::string_view token);

/// True for a file size: digits, perhaps grouped by ',', '.', '\'' or a
/// no-break space (0xFF, 0xA0, or C2 A0 and E2 80 AF in UTF-8), beginning and
/// ending with a digit, such as 4,523,008.
bool is_size_token(std::string_view token);

/// True for the kind of a folder or link, such as <DIR> or <JUNCTION>.
bool is_kind_token(std::string_view token);

/// Where the target of a link begins in `name`, the rest of a link's line
/// read in `code_page`: at its last " [", when it ends with a "]" that is no
/// second byte of a pair; npos when it shows no target.
std::size_t link_target_start(std::string_view name, const CodePage& code_page);

/// True for the kinds whose name is followed by the link's target in
/// brackets: <JUNCTION>, <SYMLINK> and <SYMLINKD>.
bool is_link_kind(std::string_view kind);

#endif  // CDLISTPAGE_LISTING_LISTING_TOKENS_H_
