/*
 * Fills and empties the line of an entry, and tells from a name alone its extension, type and link
 * target. The names stay views of the caller's text, which must outlive them.
 */
#include "listing/dialect_line.h"

#include <algorithm>

#include "listing/listing_tokens.h"

void tell_entry(ListingLine& line, std::string_view folder, std::string_view name, EntryType type) {
  line.kind = LineKind::entry;
  line.told = true;
  line.folder = folder;
  line.name = name;
  line.type = type;
}

void clear_told_line(ListingLine& line) {
  line.kind = LineKind::other;
  line.name = {};
  line.target = {};
  line.text = {};
  line.files = 0;
  line.folders = 0;
  line.told = false;
  line.folder = {};
  line.type = EntryType::unknown;
  line.size.reset();
  line.modified.reset();
  line.dated_unreadably = false;
}

bool is_digits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), is_digit);
}

bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // ".profile" has its dot at 0 and "notes." at its end, so neither has an extension; "a.txt" has
  // one.
  return dot != std::string_view::npos && dot != 0 && dot + 1 != name.size();
}

EntryType type_by_name(std::string_view name) {
  return has_extension(name) ? EntryType::file : EntryType::unknown;
}

bool cut_link_target(std::string_view& name, std::string_view& target) {
  constexpr std::string_view ARROW = " -> ";
  const std::size_t arrow = name.find(ARROW);
  if (arrow == std::string_view::npos) return false;
  // The target is cut first, while `name` is whole: in "a -> b" the arrow is at 1 and the target
  // starts at 5, past the end of the shortened name.
  target = name.substr(arrow + ARROW.size());
  name = name.substr(0, arrow);
  return true;
}
