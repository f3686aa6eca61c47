#include "listing/path_dialect.h"

#include "listing/dialect_line.h"

namespace {

bool is_drive_path(std::string_view line) {
  return line.size() >= 3 && ((line[0] | 0x20) >= 'a' && (line[0] | 0x20) <= 'z') &&
         line[1] == ':' && line[2] == '\\';
}

bool is_share_path(std::string_view line) {
  return line.size() > 2 && line[0] == '\\' && line[1] == '\\' && line[2] != '\\';
}

/// The separator of the names of a path: \ for a Windows one, else /.
char separator_of(std::string_view path) {
  return is_drive_path(path) || is_share_path(path) ? '\\' : '/';
}

/// A path split into its folder and its last name.
struct PathParts {
  std::string_view folder;
  std::string_view name;
};

/// The folder of a root's name keeps its separator (D:\, /), as a heading
/// writes it; a name with no folder has an empty one.
PathParts split_path(std::string_view path) {
  const char separator = separator_of(path);
  while (path.size() > 1 && path.back() == separator && !(path.size() == 3 && path[1] == ':')) {
    path.remove_suffix(1);
  }
  const std::size_t last = path.rfind(separator);
  if (last == std::string_view::npos) return {{}, path};
  const bool at_root = last == 0 || (last == 2 && path[1] == ':');
  return {path.substr(0, at_root ? last + 1 : last), path.substr(last + 1)};
}

}  // namespace

bool is_full_path(std::string_view line) {
  if (is_drive_path(line) || is_share_path(line)) return true;
  if (line == "." || line.substr(0, 2) == "./") return true;
  return line.size() >= 2 && line[0] == '/' && line[1] != '/' && line[1] != ' ' && line[1] != '*';
}

std::string_view path_folder(std::string_view line) {
  return is_blank_line(line) ? std::string_view() : split_path(line).folder;
}

bool PathDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  read_path(line, nullptr, read);
  return true;
}

void PathDialect::read_path(std::string_view line, const IsFolder& is_folder,
                            ListingLine& read) const {
  if (is_blank_line(line)) return;
  const PathParts parts = split_path(line);
  if (parts.name.empty()) return;
  if (names_only_) return tell_entry(read, {}, parts.name, type_by_name(parts.name));
  const std::string_view path =
      parts.folder.empty()
          ? parts.name
          : line.substr(
                0, static_cast<std::size_t>(parts.name.data() - line.data()) + parts.name.size());
  const bool folder = is_folder && is_folder(path);
  tell_entry(read, parts.folder, parts.name, folder ? EntryType::folder : type_by_name(parts.name));
}
