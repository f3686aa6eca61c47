/*
 * Takes every line, so that a blank one yields no entry.
 */
#include "listing/bare_dialect.h"

#include "listing/dialect_line.h"

bool BareDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  if (!is_blank_line(line)) tell_entry(read, {}, line, type_by_name(line));
  return true;
}
