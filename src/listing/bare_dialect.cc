#include "listing/bare_dialect.h"

#include "listing/dialect_line.h"

bool BareDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  read = told_line(line);
  return true;
}

ListingLine BareDialect::told_line(std::string_view line) {
  if (is_blank_line(line)) return ListingLine();
  return told_entry({}, line, type_by_name(line));
}
