#include "output/catalog_page.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "output/catalog_assets.h"
#include "text/html_text.h"

namespace {

/// Room for a row's markup and numbers, beyond its name and target.
constexpr std::size_t ROW_MARKUP_ROOM = 256;
/// The most text written through one call for room.
constexpr std::size_t TEXT_SLICE = 4096;
/// Held text comes in blocks of at least this many bytes.
constexpr std::size_t TEXT_BLOCK_SIZE = 1 << 20;

char* put(std::string_view text, char* out) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_two_digits(unsigned value, char* out) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

char* put_number(std::uint64_t number, char* out) {
  char digits[20];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return put({first, static_cast<std::size_t>(digits + sizeof digits - first)}, out);
}

/// "1 file" or "2 files": the count with its word.
char* put_count(std::uint64_t count, std::string_view one, std::string_view many, char* out) {
  out = put_number(count, out);
  *out++ = ' ';
  return put(count == 1 ? one : many, out);
}

/// The size with its exact bytes on hover: <span title="N bytes">4.3 MB</span>.
char* put_size_span(std::uint64_t bytes, char* out) {
  out = put("<span title=\"", out);
  out = write_grouped_number(bytes, out);
  out = put(" bytes\">", out);
  out = write_readable_size(bytes, out);
  return put("</span>", out);
}

}  // namespace

std::string_view default_catalog_title(std::size_t disc_count) {
  return disc_count == 1 ? "MP3s on this CD" : "MP3s on these CDs";
}

char* write_readable_size(std::uint64_t bytes, char* out) {
  if (bytes < 1024) {
    out = put_number(bytes, out);
    return put(" B", out);
  }
  static constexpr std::string_view UNITS[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  // `unit` is the step whose value is 1 or more; `below` the bytes in steps
  // of the unit below it, below 2^20, whose tenths of a unit are rounded.
  std::size_t unit = 0;
  while (unit + 1 < std::size(UNITS) && bytes >> (10 * (unit + 2)) != 0) ++unit;
  const std::uint64_t below = bytes >> (10 * unit);
  const std::uint64_t tenths = (below * 10 + 512) / 1024;
  if (tenths < 1000) {
    out = put_number(tenths / 10, out);
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
  } else if (const std::uint64_t whole = (below + 512) / 1024;
             whole < 1024 || unit + 1 == std::size(UNITS)) {
    out = put_number(whole, out);
  } else {  // 1023.5 or more rounds to one of the next step
    ++unit;
    out = put("1.0", out);
  }
  *out++ = ' ';
  return put(UNITS[unit], out);
}

char* write_grouped_number(std::uint64_t number, char* out) {
  char digits[32];
  char* first = digits + sizeof digits;
  for (int written = 0;; ++written) {
    if (written != 0 && written % 3 == 0) *--first = ',';
    *--first = static_cast<char>('0' + number % 10);
    number /= 10;
    if (number == 0) break;
  }
  return put({first, static_cast<std::size_t>(digits + sizeof digits - first)}, out);
}

CatalogWriter::CatalogWriter(PageStream& page, std::optional<std::string> title,
                             std::size_t disc_count)
    : page_(page), title_(std::move(title)), disc_count_(disc_count) {}

void CatalogWriter::begin() {
  const std::string title =
      html_line_text(title_ ? std::string_view(*title_) : default_catalog_title(disc_count_));
  page_.write(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "script-src 'sha256-");
  page_.write(CATALOG_SCRIPT_SHA256);
  page_.write("'; style-src 'sha256-");
  page_.write(CATALOG_STYLE_SHA256);
  page_.write("'; base-uri 'none'; form-action 'none'\">\n<title>");
  page_.write(title);
  page_.write("</title>\n<style>");
  page_.write(CATALOG_STYLE);
  page_.write("</style>\n<script>");
  page_.write(CATALOG_SCRIPT);
  page_.write("</script>\n</head>\n<body>\n<header><h1>");
  page_.write(title);
  page_.write(
      "</h1></header>\n<div class=\"search\" role=\"search\"><label for=\"search\">Search</label> "
      "<input type=\"search\" id=\"search\" autocomplete=\"off\" spellcheck=\"false\"> "
      "<output id=\"matches\" for=\"search\" aria-live=\"polite\"></output></div>\n<main>\n");
}

void CatalogWriter::write(const Disc& disc) {
  disc_text_.clear();
  for (std::string_view text : {disc.listing, disc.name, disc.label, disc.serial}) {
    disc_text_.append(text);
  }
  listing_size_ = disc.listing.size();
  name_size_ = disc.name.size();
  label_size_ = disc.label.size();
  serial_size_ = disc.serial.size();
  paths_.clear();
  folders_.clear();
  entries_.clear();
  for (TextBlock& block : text_) block.size = 0;
  text_.resize(std::min<std::size_t>(text_.size(), 1));  // one block is kept for the next disc
}

void CatalogWriter::write(const Folder& folder) {
  HeldFolder held{};
  held.path_begin = paths_.size();
  held.path_size = folder.path.size();
  held.first_entry = entries_.size();
  held.first_child = held.last_child = held.next_sibling = NONE;
  paths_.append(folder.path);
  folders_.push_back(held);
}

void CatalogWriter::write(const Entry& entry) {
  if (folders_.empty()) write(Folder{});  // entries ahead of every folder
  constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
  const std::string_view name = entry.name.substr(0, most);
  const std::string_view target = entry.target.substr(0, most);
  HeldEntry held{};
  held.name_size = static_cast<std::uint32_t>(name.size());
  held.target_size = static_cast<std::uint32_t>(target.size());
  held.type = entry.type;
  held.has_size = entry.size.has_value();
  held.size = entry.size.value_or(0);
  if (entry.modified) {
    held.year = static_cast<std::uint16_t>(entry.modified->year);
    held.month = static_cast<std::uint8_t>(entry.modified->month);
    held.day = static_cast<std::uint8_t>(entry.modified->day);
    held.hour = static_cast<std::uint8_t>(entry.modified->hour);
    held.minute = static_cast<std::uint8_t>(entry.modified->minute);
  }
  entries_.push_back(held);
  hold_text(name, target);
  HeldFolder& folder = folders_.back();
  ++folder.entry_count;
  if (entry.type == EntryType::file) {
    ++folder.files;
    folder.bytes += held.size;
  }
}

void CatalogWriter::hold_text(std::string_view name, std::string_view target) {
  const std::size_t size = name.size() + target.size();
  if (size == 0) return;
  if (text_.empty() || text_.back().capacity - text_.back().size < size) {
    const std::size_t capacity = std::max(TEXT_BLOCK_SIZE, size);
    text_.push_back({std::unique_ptr<char[]>(new char[capacity]), 0, capacity});
  }
  TextBlock& block = text_.back();
  std::memcpy(block.bytes.get() + block.size, name.data(), name.size());
  std::memcpy(block.bytes.get() + block.size + name.size(), target.data(), target.size());
  block.size += size;
}

void CatalogWriter::write(const DiscEnd&) {
  ++discs_written_;
  const std::size_t first_top = build_tree();
  add_tree_totals(first_top);
  write_disc_head();

  // Where each folder's held text starts: the text follows the order of the
  // listing, the folders are written in the order of the tree.
  std::vector<std::pair<std::size_t, std::size_t>> text_at(folders_.size());  // block, offset
  std::size_t block = 0, offset = 0;
  for (std::size_t i = 0, e = 0; i < folders_.size(); ++i) {
    text_at[i] = {block, offset};
    for (const std::size_t end = e + folders_[i].entry_count; e < end; ++e) {
      next_text(entries_[e], block, offset);
    }
  }
  std::vector<std::size_t> open;  // the folders whose <details> is open, outermost first
  for (std::size_t next = first_top; next != NONE;) {
    const HeldFolder& folder = folders_[next];
    write_folder_start(folder);
    write_rows(folder, text_at[next].first, text_at[next].second);
    if (folder.first_child != NONE) {
      open.push_back(next);
      next = folder.first_child;
      continue;
    }
    page_.write("</details>\n");
    next = folder.next_sibling;
    while (next == NONE && !open.empty()) {
      page_.write("</details>\n");
      next = folders_[open.back()].next_sibling;
      open.pop_back();
    }
  }
  page_.write("</section>\n");
}

std::size_t CatalogWriter::build_tree() {
  // A folder's key is its path without a separator at its end; its parent is
  // the nearest folder whose key is the path up to one of its separators.
  const auto key_of = [](std::string_view path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    return path;
  };
  std::unordered_map<std::string_view, std::size_t> by_key;
  by_key.reserve(folders_.size());
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    const std::string_view path = path_of(folders_[i]);
    if (!path.empty()) by_key.emplace(key_of(path), i);
  }
  const auto parent_of = [&](std::size_t i) {
    std::string_view key = key_of(path_of(folders_[i]));
    for (;;) {
      const std::size_t separator = key.find_last_of("\\/");
      if (separator == std::string_view::npos || key.size() == 1) return NONE;
      for (const std::string_view up : {key.substr(0, separator), key.substr(0, separator + 1)}) {
        if (up.empty()) continue;
        const auto found = by_key.find(up);
        if (found != by_key.end() && found->second != i) return found->second;
      }
      key = key.substr(0, separator);
      if (key.empty()) return NONE;
    }
  };
  std::size_t first_top = NONE, last_top = NONE;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    const std::size_t parent = path_of(folders_[i]).empty() ? NONE : parent_of(i);
    std::size_t& last = parent == NONE ? last_top : folders_[parent].last_child;
    if (last == NONE) {
      (parent == NONE ? first_top : folders_[parent].first_child) = i;
    } else {
      folders_[last].next_sibling = i;
    }
    last = i;
    if (parent != NONE) folders_[parent].has_subfolders = true;
  }
  return first_top;
}

void CatalogWriter::add_tree_totals(std::size_t first_top) {
  // The folders in the order of the tree, then each one's totals added to its
  // parent's from the last to the first.
  std::vector<std::pair<std::size_t, std::size_t>> order;  // folder, parent
  order.reserve(folders_.size());
  std::vector<std::pair<std::size_t, std::size_t>> stack;
  for (std::size_t top = first_top; top != NONE; top = folders_[top].next_sibling) {
    stack.emplace_back(top, NONE);
  }
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    const auto [folder, parent] = stack.back();
    stack.pop_back();
    order.emplace_back(folder, parent);
    const std::size_t children = stack.size();
    for (std::size_t child = folders_[folder].first_child; child != NONE;
         child = folders_[child].next_sibling) {
      stack.emplace_back(child, folder);
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(children), stack.end());
  }
  for (HeldFolder& folder : folders_) {
    folder.tree_files = folder.files;
    folder.tree_bytes = folder.bytes;
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (it->second == NONE) continue;
    folders_[it->second].tree_files += folders_[it->first].tree_files;
    folders_[it->second].tree_bytes += folders_[it->first].tree_bytes;
  }
}

void CatalogWriter::write_disc_head() {
  std::uint64_t folders = 0, files = 0, bytes = 0;
  for (const HeldFolder& folder : folders_) {
    if (folder.path_size != 0) ++folders;
    files += folder.files;
    bytes += folder.bytes;
  }
  page_folders_ += folders;
  page_files_ += files;
  page_bytes_ += bytes;

  const std::string_view text = disc_text_;
  const std::string_view listing = text.substr(0, listing_size_);
  const std::string_view name = text.substr(listing_size_, name_size_);
  const std::string_view serial = text.substr(listing_size_ + name_size_ + label_size_);

  char start[ROW_MARKUP_ROOM];
  char* heading = put("<section class=\"disc\" aria-labelledby=\"disc-", start);
  heading = put_number(discs_written_, heading);
  heading = put("\">\n<h2 id=\"disc-", heading);
  heading = put_number(discs_written_, heading);
  heading = put("\">", heading);
  page_.write({start, static_cast<std::size_t>(heading - start)});
  write_text(name);
  page_.write("</h2>\n<p class=\"facts\">");
  if (label_size_ == 0) page_.write("No volume label · ");
  if (!serial.empty()) {
    page_.write("Serial number ");
    write_text(serial);
    page_.write(" · ");
  }
  page_.write("Listing ");
  write_text(listing);
  page_.write(" · ");
  char counts[ROW_MARKUP_ROOM];
  char* out = put_count(folders, "folder", "folders", counts);
  out = put(", ", out);
  out = put_count(files, "file", "files", out);
  out = put(", ", out);
  out = put_size_span(bytes, out);
  page_.write({counts, static_cast<std::size_t>(out - counts)});
  page_.write(
      "</p>\n<p class=\"tools\"><button type=\"button\" data-all=\"close\">Collapse all "
      "folders</button> <button type=\"button\" data-all=\"open\">Expand all "
      "folders</button></p>\n");
}

const char* CatalogWriter::next_text(const HeldEntry& entry, std::size_t& block,
                                     std::size_t& offset) const {
  // hold_text started a new block where the text did not fit in the last one.
  const std::size_t size = entry.name_size + entry.target_size;
  if (size == 0) return "";
  if (offset + size > text_[block].size) {
    ++block;
    offset = 0;
  }
  offset += size;
  return text_[block].bytes.get() + offset - size;
}

void CatalogWriter::write_folder_start(const HeldFolder& folder) {
  page_.write("<details class=\"folder\" open><summary><span class=\"path\">");
  if (folder.path_size == 0) {
    page_.write("(ahead of the first folder)");
  } else {
    write_text(path_of(folder));
  }
  page_.write("</span> ");
  write_totals(folder.files, folder.bytes);
  if (folder.has_subfolders) {
    page_.write("; with subfolders ");
    write_totals(folder.tree_files, folder.tree_bytes);
  }
  page_.write("</summary>\n");
}

void CatalogWriter::write_totals(std::uint64_t files, std::uint64_t bytes) {
  char start[ROW_MARKUP_ROOM];
  char* out = put_count(files, "file", "files", start);
  out = put(", ", out);
  out = put_size_span(bytes, out);
  page_.write({start, static_cast<std::size_t>(out - start)});
}

void CatalogWriter::write_rows(const HeldFolder& folder, std::size_t& block, std::size_t& offset) {
  if (folder.entry_count == 0) return;
  page_.write(
      "<table><thead><tr><th scope=\"col\"><button type=\"button\">Name</button>"
      "<th scope=\"col\"><button type=\"button\">Size</button>"
      "<th scope=\"col\"><button type=\"button\">Modified</button></thead><tbody>\n");
  for (std::size_t e = folder.first_entry, end = e + folder.entry_count; e < end; ++e) {
    const HeldEntry& entry = entries_[e];
    const char* const text = next_text(entry, block, offset);
    write_row(entry, {text, entry.name_size}, {text + entry.name_size, entry.target_size});
  }
  page_.write("</tbody></table>\n");
}

void CatalogWriter::write_row(const HeldEntry& entry, std::string_view name,
                              std::string_view target) {
  const std::string_view head = entry.type == EntryType::file     ? "<tr><td>"
                                : entry.type == EntryType::folder ? "<tr class=\"d\"><td>"
                                                                  : "<tr class=\"l\"><td>";
  constexpr std::string_view TARGET_START = "<span class=\"t\"> → ";
  constexpr std::string_view TARGET_END = "</span>";
  const std::size_t text_room = (name.size() + target.size()) * HTML_TEXT_MOST_PER_BYTE;
  if (text_room <= 4 * TEXT_SLICE) {
    if (char* const start = page_.room(text_room + ROW_MARKUP_ROOM)) {
      char* out = put(head, start);
      out = html_text_copy(name, out);
      if (!target.empty()) {
        out = put(TARGET_START, out);
        out = html_text_copy(target, out);
        out = put(TARGET_END, out);
      }
      page_.commit(write_row_end(entry, out) - start);
      return;
    }
  }
  // A long name, or a page buffer too small for the row: in pieces.
  page_.write(head);
  write_text(name);
  if (!target.empty()) {
    page_.write(TARGET_START);
    write_text(target);
    page_.write(TARGET_END);
  }
  char end[ROW_MARKUP_ROOM];
  page_.write({end, static_cast<std::size_t>(write_row_end(entry, end) - end)});
}

char* CatalogWriter::write_row_end(const HeldEntry& entry, char* out) {
  if (entry.type == EntryType::folder) {
    out = put("<td>folder", out);
  } else if (entry.type == EntryType::link) {
    out = put("<td>link", out);
  } else if (entry.has_size) {
    out = put("<td title=\"", out);
    out = write_grouped_number(entry.size, out);
    out = put(" bytes\">", out);
    out = write_readable_size(entry.size, out);
  } else {
    out = put("<td>", out);
  }
  out = put("<td>", out);
  if (entry.month != 0) {
    out = put_number(entry.year, out);
    *out++ = '-';
    out = put_two_digits(entry.month, out);
    *out++ = '-';
    out = put_two_digits(entry.day, out);
    *out++ = ' ';
    out = put_two_digits(entry.hour, out);
    *out++ = ':';
    out = put_two_digits(entry.minute, out);
  }
  *out++ = '\n';
  return out;
}

void CatalogWriter::write_text(std::string_view text) {
  while (!text.empty()) {
    const std::string_view slice = text.substr(0, TEXT_SLICE);
    char* const out = page_.room(TEXT_SLICE * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK);
    if (out == nullptr) {
      // A page buffer too small for a slice's room: one byte at a time.
      char bytes[HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK];
      for (std::size_t i = 0; i < text.size(); ++i) {
        page_.write(
            {bytes, static_cast<std::size_t>(html_text_copy(text.substr(i, 1), bytes) - bytes)});
      }
      return;
    }
    page_.commit(html_text_copy(slice, out) - out);
    text.remove_prefix(slice.size());
  }
}

void CatalogWriter::end() {
  page_.write("</main>\n<footer class=\"summary\"><p>");
  char start[ROW_MARKUP_ROOM];
  char* out = put_count(discs_written_, "disc", "discs", start);
  out = put(", ", out);
  out = put_count(page_folders_, "folder", "folders", out);
  out = put(", ", out);
  out = put_count(page_files_, "file", "files", out);
  out = put(", ", out);
  out = put_size_span(page_bytes_, out);
  page_.write({start, static_cast<std::size_t>(out - start)});
  page_.write("</p></footer>\n</body>\n</html>\n");
}
