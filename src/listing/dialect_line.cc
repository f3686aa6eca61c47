#include "listing/dialect_line.h"

bool has_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && dot + 1 != name.size();
}

EntryType type_by_name(std::string_view name) {
  return has_extension(name) ? EntryType::file : EntryType::unknown;
}
