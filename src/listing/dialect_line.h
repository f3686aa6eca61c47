// What one line of a listing says, as the dialect of its kind reads it: the
// kinds that are no `dir` listing (the names of dir /b, the paths of dir /s /b
// and find, the trees of Windows and Linux, ls -lR). Each dialect reads the
// listing's lines in order, with what it carries from the lines before.
#ifndef CDLISTPAGE_LISTING_DIALECT_LINE_H_
#define CDLISTPAGE_LISTING_DIALECT_LINE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "records/record.h"

/// What a line of a listing of one of the dialects' kinds says. Its views are
/// into the line or into its dialect, valid until the dialect's next line. A
/// dialect reads lines in UTF-8, decoded from the listing's code page.
struct DialectLine {
  enum class Kind {
    nothing,  // a line that tells no entry: a blank one, a `total` line, ...
    entry,    // an entry of `folder`
    volume,   // the disc's `label` and `serial`, from a heading
    count,    // the listing counts `folders` and `files` of its own
  };
  Kind kind = Kind::nothing;
  std::string_view folder;  // the path of the entry's folder, as the listing writes it
  std::string_view name;
  EntryType type = EntryType::unknown;
  std::optional<std::uint64_t> size;
  std::optional<Timestamp> modified;
  bool dated_unreadably = false;  // the line has a date in words that no dialect reads
  std::string_view target;
  std::string_view label;
  std::string_view serial;
  std::uint64_t folders = 0;
  std::uint64_t files = 0;
};

/// True for a name whose last dot, neither first nor last, starts an extension.
bool has_extension(std::string_view name);

/// The type of an entry that nothing but its name tells of: a file where the
/// name has an extension, else none.
EntryType type_by_name(std::string_view name);

#endif  // CDLISTPAGE_LISTING_DIALECT_LINE_H_
