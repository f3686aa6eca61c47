#include "listing/bare_dialect.h"

#include "listing/dialect_line.h"

std::optional<ListingLine> BareDialect::read(std::string_view line, const CodePage&) {
  if (is_blank_line(line)) return ListingLine();
  return told_entry({}, line, type_by_name(line));
}
