#include "listing/bare_dialect.h"

#include "listing/line_layout.h"

DialectLine BareDialect::read(std::string_view line) const {
  DialectLine read;
  if (is_blank_line(line)) return read;
  read.kind = DialectLine::Kind::entry;
  read.name = line;
  read.type = type_by_name(line);
  return read;
}
