#include "listing/listing_kind.h"

#include <string>
#include <vector>

#include "listing/linux_tree_dialect.h"
#include "listing/listing_text.h"
#include "listing/ls_dialect.h"
#include "listing/path_dialect.h"
#include "listing/tree_dialect.h"
#include "text/code_page.h"
#include "text/utf8_text.h"

namespace {

struct KindName {
  std::string_view name;
  ListingKind kind;
};

constexpr KindName KIND_NAMES[] = {
    {"auto", ListingKind::automatic},
    {"dir", ListingKind::dir},
    {"powershell", ListingKind::powershell},
    {"bare", ListingKind::bare},
    {"tree", ListingKind::tree},
    {"ls", ListingKind::ls},
};

/// How many of the first lines that hold more than blanks tell the kind.
constexpr std::size_t LINES_LOOKED_AT = 8;

/// The first lines of the head that hold more than blanks, in UTF-8: a line
/// that is not UTF-8 is in code page 437, as a Windows tree's box characters are.
std::vector<std::string> first_lines(std::string_view head) {
  std::vector<std::string> lines;
  TextLines text(head);
  while (lines.size() < LINES_LOOKED_AT) {
    const std::optional<std::string_view> line = text.next();
    if (!line) break;
    if (line->find_first_not_of(" \t") == std::string_view::npos) continue;
    std::string decoded;
    if (is_ascii(*line) || is_multibyte_utf8(*line)) {
      decoded.assign(*line);
    } else {
      append_decoded(*find_code_page("437"), *line, decoded);
    }
    lines.push_back(std::move(decoded));
  }
  return lines;
}

/// True for a Windows tree's root line: D:. or a drive's or share's path.
bool is_tree_root(std::string_view line) {
  return (line.size() >= 3 && line[1] == ':' && (line[2] == '.' || line[2] == '\\')) ||
         line.substr(0, 2) == "\\\\";
}

bool is_windows_tree(const std::vector<std::string>& lines) {
  if (tree_heading_label(lines[0]) != std::string_view::npos) return true;
  if (!is_tree_root(lines[0])) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (begins_tree_column(lines[i])) return true;
  }
  return false;
}

bool is_linux_tree(const std::vector<std::string>& lines) {
  return lines.size() >= 2 && !begins_linux_tree_branch(lines[0]) &&
         begins_linux_tree_branch(lines[1]);
}

bool is_long_listing(const std::vector<std::string>& lines) {
  if (begins_long_listing(lines[0])) return true;
  return lines.size() >= 2 && lines[0].back() == ':' && begins_long_listing(lines[1]);
}

/// Every line a full path, all of Windows or all of POSIX.
bool is_path_listing(const std::vector<std::string>& lines) {
  const bool windows = lines[0][0] != '/' && lines[0][0] != '.';
  for (const std::string& line : lines) {
    const bool line_windows = line[0] != '/' && line[0] != '.';
    if (!is_full_path(line) || line_windows != windows) return false;
  }
  return true;
}

}  // namespace

std::optional<ListingKind> find_listing_kind(std::string_view name) {
  for (const KindName& kind : KIND_NAMES) {
    if (kind.name == name) return kind.kind;
  }
  return std::nullopt;
}

ListingDialect dialect_for(ListingKind asked, std::string_view head) {
  switch (asked) {
    case ListingKind::dir:
    case ListingKind::powershell:
      return ListingDialect::dir;
    case ListingKind::bare:
      return ListingDialect::bare;
    case ListingKind::ls:
      return ListingDialect::ls;
    default:
      break;
  }
  const std::vector<std::string> lines = first_lines(head);
  if (asked == ListingKind::tree) {
    return is_linux_tree(lines) ? ListingDialect::linux_tree : ListingDialect::windows_tree;
  }
  if (lines.empty()) return ListingDialect::dir;
  if (is_windows_tree(lines)) return ListingDialect::windows_tree;
  if (is_linux_tree(lines)) return ListingDialect::linux_tree;
  if (is_long_listing(lines)) return ListingDialect::ls;
  if (is_path_listing(lines)) return ListingDialect::paths;
  return ListingDialect::dir;
}
