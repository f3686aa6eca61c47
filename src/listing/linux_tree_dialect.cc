#include "listing/linux_tree_dialect.h"

#include <algorithm>

#include "listing/dialect_line.h"
#include "listing/ls_dialect.h"

namespace {

/// The columns of one level that carry on a folder above.
constexpr std::string_view GOING_ON[] = {
    "\xE2\x94\x82   ",                // │ and three spaces
    "\xE2\x94\x82\xC2\xA0\xC2\xA0 ",  // │, two no-break spaces and a space
    "|   ",
    "    ",
};

constexpr std::string_view BRANCHES[] = {
    "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 ",  // ├──
    "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 ",  // └──
    "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80\xC2\xA0",
    "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xC2\xA0",
    "|-- ",
    "`-- ",
};

template <std::size_t N>
bool strip_any(std::string_view& line, const std::string_view (&words)[N]) {
  for (const std::string_view word : words) {
    // The first byte first: most words fail on it.
    if (!line.empty() && line[0] == word[0] && line.substr(0, word.size()) == word) {
      line.remove_prefix(word.size());
      return true;
    }
  }
  return false;
}

/// The count on the last line, "12 directories, 340 files".
std::optional<ListingLine> read_count(std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::size_t comma = line.find(", ");
  if (space == std::string_view::npos || comma == std::string_view::npos || comma < space) {
    return std::nullopt;
  }
  const std::string_view folders = line.substr(0, space);
  const std::string_view folder_word = line.substr(space + 1, comma - space - 1);
  const std::string_view rest = line.substr(comma + 2);
  const std::size_t rest_space = rest.find(' ');
  if (rest_space == std::string_view::npos) return std::nullopt;
  const std::string_view files = rest.substr(0, rest_space);
  const std::string_view file_word = rest.substr(rest_space + 1);
  if (!is_digits(folders) || !is_digits(files) ||
      (folder_word != "directories" && folder_word != "directory") ||
      (file_word != "files" && file_word != "file")) {
    return std::nullopt;
  }
  ListingLine count;
  count.kind = LineKind::count;
  std::uint64_t value = 0;
  read_size_digits(folders, value);
  count.folders = value;
  read_size_digits(files, value);
  count.files = value;
  return count;
}

}  // namespace

bool begins_linux_tree_branch(std::string_view line) {
  while (strip_any(line, GOING_ON)) {
  }
  return strip_any(line, BRANCHES);
}

bool LinuxTreeDialect::read(std::string_view line, const CodePage&, ListingLine& read) {
  read = told_line(line);
  return true;
}

ListingLine LinuxTreeDialect::told_line(std::string_view line) {
  HeldEntry entry;
  std::size_t parent = 0;
  bool counts = false;
  const std::optional<std::string_view> name = read_branch(line, entry, parent, counts);
  // The count's line gives the entry held, else the count.
  if (!name) return counts ? finish().value_or(ListingLine()) : ListingLine();
  if (!names_only_) entry.folder = paths_[parent];
  entry.name.assign(*name);
  open_path(parent, *name);
  if (held_ && !held_->type_told && entry.level > held_->level) held_->type = EntryType::folder;
  const ListingLine given = finish().value_or(ListingLine());
  held_ = std::move(entry);
  return given;
}

void LinuxTreeDialect::follow(std::string_view line) {
  HeldEntry entry;
  std::size_t parent = 0;
  bool counts = false;
  if (const std::optional<std::string_view> name = read_branch(line, entry, parent, counts)) {
    open_path(parent, *name);
  }
  held_.reset();
  count_.reset();
}

/// Reads the [size date] ahead of an entry's name, as -s, -D and -p write
/// them, into `entry`, and cuts it off `line` where it tells any of them.
void LinuxTreeDialect::read_bracketed(std::string_view& line, HeldEntry& entry) const {
  const std::size_t close = line.find("]  ");
  std::vector<std::string_view> words;
  for (std::size_t at = 1; close != std::string_view::npos && at < close;) {
    at = line.find_first_not_of(' ', at);
    if (at >= close) break;
    const std::size_t end = std::min(line.find(' ', at), close);
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  bool told = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (is_file_mode(words[i])) {
      entry.type = type_of_mode(words[i]);
      entry.type_told = told = true;
    } else if (i + 2 < words.size() && (entry.modified = read_month_date(
                                            words[i], words[i + 1], words[i + 2], listed_at_))) {
      told = true;
      i += 2;
    } else if (i + 2 < words.size() && !is_digits(words[i]) &&
               is_day_and_year_or_time(words[i + 1], words[i + 2])) {
      entry.dated_unreadably = told = true;
      i += 2;
    } else if (is_digits(words[i]) && !entry.size) {
      std::uint64_t size = 0;
      if (read_size_digits(words[i], size)) entry.size = size;
      told = true;
    }
  }
  if (told) line.remove_prefix(close + 3);
}

/// Reads the root's line, the count (`counts`), or an entry's line into
/// `entry` but for its folder, which is the open path `parent`, and its name,
/// which it yields; nullopt for any other line.
std::optional<std::string_view> LinuxTreeDialect::read_branch(std::string_view line,
                                                              HeldEntry& entry, std::size_t& parent,
                                                              bool& counts) {
  if (is_blank_line(line)) return std::nullopt;
  if (open_ == 0) {
    open_path(0, line);
    return std::nullopt;
  }
  std::size_t levels = 0;
  while (strip_any(line, GOING_ON)) ++levels;
  if (!strip_any(line, BRANCHES)) {
    if (levels == 0) {
      if (std::optional<ListingLine> count = read_count(line)) {
        count_ = count;
        counts = true;
      }
    }
    return std::nullopt;
  }
  entry.level = levels + 1;
  if (line.size() > 2 && line[0] == '[') read_bracketed(line, entry);
  if (std::string_view target; cut_link_target(line, target)) {
    entry.target.assign(target);
    entry.type = EntryType::link;
    entry.type_told = true;
  } else if (line.size() > 1 && line.back() == '/') {  // as tree -F marks a folder
    line.remove_suffix(1);
    entry.type = EntryType::folder;
    entry.type_told = true;
  }
  parent = std::min(levels, open_ - 1);
  return line;
}

/// Opens the path of `name` in the open path `parent`, which closes the
/// paths after it; the root's path where none is open. The strings of the
/// paths closed are kept, for the next paths opened.
void LinuxTreeDialect::open_path(std::size_t parent, std::string_view name) {
  open_ = open_ == 0 ? 0 : parent + 1;
  if (!names_only_) {
    if (paths_.size() == open_) paths_.emplace_back();
    std::string& path = paths_[open_];
    if (open_ == 0) {
      path.assign(name);
    } else {
      path.assign(paths_[parent]);
      if (!path.empty() && path.back() != '/') path += '/';
      path.append(name);
    }
  }
  ++open_;
}

std::optional<ListingLine> LinuxTreeDialect::finish() {
  if (held_) {
    if (held_->type == EntryType::unknown) held_->type = type_by_name(held_->name);
    return give_held();
  }
  std::optional<ListingLine> count = count_;
  count_.reset();
  return count;
}

ListingLine LinuxTreeDialect::give_held() {
  given_ = std::move(*held_);
  held_.reset();
  ListingLine read;
  tell_entry(read, given_.folder, given_.name, given_.type);
  if (read.type == EntryType::file) read.size = given_.size;
  read.modified = given_.modified;
  read.dated_unreadably = given_.dated_unreadably;
  read.target = given_.target;
  return read;
}
