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

struct ChoiceName {
  std::string_view name;
  ListingChoice choice;
};

constexpr ChoiceName CHOICE_NAMES[] = {
    {"auto", ListingChoice::automatic},
    {"dir", ListingChoice::dir},
    {"powershell", ListingChoice::powershell},
    {"bare", ListingChoice::bare},
    {"tree", ListingChoice::tree},
    {"ls", ListingChoice::ls},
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

std::optional<ListingChoice> find_listing_choice(std::string_view name) {
  for (const ChoiceName& choice : CHOICE_NAMES) {
    if (choice.name == name) return choice.choice;
  }
  return std::nullopt;
}

ListingKind kind_by_first_lines(std::string_view head) {
  const std::vector<std::string> lines = first_lines(head);
  if (lines.empty()) return ListingKind::dir;
  if (is_windows_tree(lines)) return ListingKind::windows_tree;
  if (is_linux_tree(lines)) return ListingKind::linux_tree;
  if (is_long_listing(lines)) return ListingKind::ls;
  if (is_path_listing(lines)) return ListingKind::paths;
  return ListingKind::dir;
}

ListingKind kind_for(ListingChoice asked, std::string_view head) {
  switch (asked) {
    case ListingChoice::automatic:
      return kind_by_first_lines(head);
    case ListingChoice::bare:
      return ListingKind::bare;
    case ListingChoice::tree:
      return is_linux_tree(first_lines(head)) ? ListingKind::linux_tree : ListingKind::windows_tree;
    case ListingChoice::ls:
      return ListingKind::ls;
    default:
      return ListingKind::dir;
  }
}
