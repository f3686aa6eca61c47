#include "listing/tree_dialect.h"

#include <algorithm>

#include "listing/dialect_line.h"
#include "listing/line_words.h"

namespace {

/// The words ahead of the volume's label on a tree's first line.
constexpr std::string_view HEADINGS[] = {
    "Folder PATH listing for volume ",                // en
    "Auflistung der Ordnerpfade f\xC3\xBCr Volume ",  // de
    "Structure du dossier pour le volume ",           // fr
    "Listado de rutas de carpetas para el volumen ",  // es
};

/// The same lines of a volume without a label.
constexpr std::string_view UNLABELLED_HEADINGS[] = {
    "Folder PATH listing",
    "Auflistung der Ordnerpfade",
    "Structure du dossier",
    "Listado de rutas de carpetas",
};

/// The columns of one level that carry on a folder above, four characters wide.
constexpr std::string_view GOING_ON[] = {"\xE2\x94\x82   ", "|   ", "    "};

/// The branches that lead to a folder.
constexpr std::string_view BRANCHES[] = {
    "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80",  // ├───
    "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80",  // └───
    "+---",
    "\\---",
};

bool begins_with_any(std::string_view line, const std::string_view* begin,
                     const std::string_view* end, std::string_view& found) {
  for (const std::string_view* it = begin; it != end; ++it) {
    // The first byte first: most words fail on it.
    if (!line.empty() && line[0] == (*it)[0] && line.substr(0, it->size()) == *it) {
      found = *it;
      return true;
    }
  }
  return false;
}

template <std::size_t N>
bool begins_with_any(std::string_view line, const std::string_view (&words)[N],
                     std::string_view& found) {
  return begins_with_any(line, words, words + N, found);
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

/// The serial number that ends a line, XXXX-XXXX; empty for none.
std::string_view trailing_serial(std::string_view line) {
  line = without_trailing_blanks(line);
  if (line.size() < 9) return {};
  const std::string_view serial = line.substr(line.size() - 9);
  if (line.size() > 9 && line[line.size() - 10] != ' ') return {};
  for (std::size_t i = 0; i < 9; ++i) {
    if (i == 4 ? serial[i] != '-' : !is_hex_digit(serial[i])) return {};
  }
  return serial;
}

/// The root's path from its line: D:. is the drive's root, D:\.
std::string root_path(std::string_view line) {
  line = without_trailing_blanks(line);
  if (line.size() == 3 && line[1] == ':' && line[2] == '.')
    return std::string(line.substr(0, 2)) + '\\';
  return std::string(line);
}

/// True for the column that a line between a folder's files and its
/// subfolders ends with, less its blanks: no name holds a | (nor, in a tree,
/// stands as a lone │).
bool is_column_end(std::string_view rest) {
  rest = without_trailing_blanks(rest);
  return rest == "|" || rest == "\xE2\x94\x82";
}

}  // namespace

std::size_t tree_heading_label(std::string_view line) {
  std::string_view found;
  if (begins_with_any(line, HEADINGS, found)) return found.size();
  if (begins_with_any(line, UNLABELLED_HEADINGS, found) &&
      without_trailing_blanks(line).size() == found.size()) {
    return line.size();
  }
  return std::string_view::npos;
}

bool begins_tree_column(std::string_view line) {
  std::string_view found;
  return begins_with_any(line, BRANCHES, found) ||
         begins_with_any(line, GOING_ON, GOING_ON + 2, found);
}

bool TreeDialect::may_change_state(std::string_view line) const {
  return line.find("\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80") != std::string_view::npos ||
         line.find("---") != std::string_view::npos;
}

bool TreeDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  told_line(line, read);
  return true;
}

void TreeDialect::follow(std::string_view line) {
  ListingLine unused;
  told_line(line, unused);
}

void TreeDialect::told_line(std::string_view line, ListingLine& read) {
  if (in_heading_) return read_heading(line, read);
  std::size_t levels = 0;
  std::string_view column;
  while (begins_with_any(line, GOING_ON, column)) {
    line.remove_prefix(column.size());
    ++levels;
  }
  const bool branch = begins_with_any(line, BRANCHES, column);
  if (branch) line.remove_prefix(column.size());
  if (is_blank_line(line) || (!branch && (levels == 0 || is_column_end(line))) || paths_.empty()) {
    return;
  }
  // A folder's branch stands one level below its parent; a file is indented
  // one level below its folder.
  const std::size_t parent = std::min(branch ? levels : levels - 1, paths_.size() - 1);
  const EntryType type = branch ? EntryType::folder : EntryType::file;
  if (names_only_) return tell_entry(read, {}, line, type);
  if (branch) {
    paths_.resize(parent + 1);
    paths_.push_back(joined_path(paths_[parent], line));
  }
  tell_entry(read, paths_[parent], line, type);
}

/// The heading lines ahead of the root's line: the volume's label, then its
/// serial number.
void TreeDialect::read_heading(std::string_view line, ListingLine& read) {
  if (is_blank_line(line)) return;
  const std::size_t label = tree_heading_label(line);
  if (label != std::string_view::npos) {
    read.text = without_trailing_blanks(line.substr(label));
    if (!read.text.empty()) read.kind = LineKind::volume;  // else a volume without a label
    return;
  }
  const std::string_view serial = trailing_serial(line);
  if (!serial.empty() && !begins_tree_column(line)) {
    read.kind = LineKind::serial;
    read.text = serial;
    return;
  }
  in_heading_ = false;
  paths_.push_back(root_path(line));
}
