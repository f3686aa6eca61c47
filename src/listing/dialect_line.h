// What the dialects of the kinds that tell an entry whole on its line share
// (the names of dir /b, full paths, trees, ls -lR): the line of such an entry,
// and its type where only its name tells it.
#ifndef CDLISTPAGE_LISTING_DIALECT_LINE_H_
#define CDLISTPAGE_LISTING_DIALECT_LINE_H_

#include <string_view>

#include "listing/line_layout.h"
#include "records/record.h"

/// Makes `line`, which comes empty, the line of an entry told whole: `name`
/// in the folder `folder`, of `type`.
void tell_entry(ListingLine& line, std::string_view folder, std::string_view name, EntryType type);

/// Makes `line` empty again of all that the dialects of these kinds write
/// into a line (they write nothing else): its kind, its name, folder, type,
/// size, modified time and target, a tree's heading text and a Linux tree's
/// counts. Quicker than a new line, of some 300 bytes, for each line read.
void clear_told_line(ListingLine& line);

/// True for a word of digits only, and at least one.
bool is_digits(std::string_view word);

/// True for a name whose last dot, neither first nor last, starts an extension.
bool has_extension(std::string_view name);

/// Cuts `name` at its first " -> ", as ls, tree and PowerShell write a link and its
/// target: sets `target` to what follows and `name` to what goes before, and
/// yields true; false, with both left as they are, where there is none.
bool cut_link_target(std::string_view& name, std::string_view& target);

/// The type of an entry that nothing but its name tells of: a file where the
/// name has an extension, else none.
EntryType type_by_name(std::string_view name);

#endif  // CDLISTPAGE_LISTING_DIALECT_LINE_H_
