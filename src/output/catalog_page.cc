#include "output/catalog_page.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "output/catalog_assets.h"
#include "output/record_rows.h"
#include "records/record_fields.h"
#include "text/html_text.h"
#include "text/record_text.h"

namespace {

/// Room for a row's markup and numbers, beyond its name and target.
constexpr std::size_t ROW_MARKUP_ROOM = 256;
/// The most text written through one call for room.
constexpr std::size_t TEXT_SLICE = 4096;

/// The most bytes of one UTF-8 character.
constexpr std::size_t UTF8_MOST = 4;

/// The start of `text`, at most `size` bytes of it, cut where a character
/// begins; one whole character where the first is longer than `size`.
std::string_view utf8_prefix(std::string_view text, std::size_t size) {
  if (size >= text.size()) return text;
  const auto continues = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  std::size_t cut = size;
  while (cut > 0 && size - cut < UTF8_MOST - 1 && continues(cut)) --cut;
  if (cut == 0) {
    cut = 1;
    while (cut < UTF8_MOST && continues(cut)) ++cut;
  }
  return text.substr(0, cut);
}

/// The most digits of a 64-bit number.
constexpr std::size_t MOST_DIGITS = 20;

char* put_number(std::uint64_t number, char* out) {
  return std::to_chars(out, out + MOST_DIGITS, number).ptr;
}

/// "1 file" or "2 files": the count with its word.
char* put_count(std::uint64_t count, std::string_view one, std::string_view many, char* out) {
  out = put_number(count, out);
  *out++ = ' ';
  return copy_text(count == 1 ? one : many, out);
}

/// The size with its exact bytes on hover: <span title="N bytes">4.3 MB</span>.
char* put_size_span(std::uint64_t bytes, char* out) {
  out = copy_text("<span title=\"", out);
  out = write_grouped_number(bytes, out);
  out = copy_text(bytes == 1 ? " byte\">" : " bytes\">", out);
  out = write_readable_size(bytes, out);
  return copy_text("</span>", out);
}

/// "2 files, <size>": a count of files and their size, as every total writes it.
char* put_files_and_size(std::uint64_t files, std::uint64_t bytes, char* out) {
  out = put_count(files, "file", "files", out);
  out = copy_text(", ", out);
  return put_size_span(bytes, out);
}

/// Whether `folder` is a subfolder of `parent`, by their paths: `parent`'s
/// path, less a separator at its end, and a separator after it.
bool is_subfolder(std::string_view folder, std::string_view parent) {
  const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (parent.empty()) return false;  // the entries ahead of every folder heading
  while (!parent.empty() && is_separator(parent.back())) parent.remove_suffix(1);
  return folder.size() > parent.size() + 1 && folder.compare(0, parent.size(), parent) == 0 &&
         is_separator(folder[parent.size()]);
}

}  // namespace

std::string_view default_catalog_title(std::size_t disc_count) {
  return disc_count == 1 ? "MP3s on this CD" : "MP3s on these CDs";
}

char* write_readable_size(std::uint64_t bytes, char* out) {
  if (bytes < 1024) {
    out = put_number(bytes, out);
    return copy_text(" B", out);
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
    out = copy_text("1.0", out);
  }
  *out++ = ' ';
  return copy_text(UNITS[unit], out);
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
  ++discs_written_;
  open_.clear();
  paths_.clear();
  in_rows_ = false;
  disc_folders_ = disc_files_ = disc_bytes_ = 0;
  char start[ROW_MARKUP_ROOM];
  char* heading = copy_text("<section class=\"disc\" aria-labelledby=\"disc-", start);
  heading = put_number(discs_written_, heading);
  heading = copy_text(" disc-", heading);
  heading = put_number(discs_written_, heading);
  heading = copy_text("-facts\">\n<h2 id=\"disc-", heading);
  heading = put_number(discs_written_, heading);
  heading = copy_text("\">", heading);
  page_.write({start, static_cast<std::size_t>(heading - start)});
  write_text(disc.name);
  char facts[ROW_MARKUP_ROOM];
  char* facts_end = copy_text("</h2>\n<p class=\"facts\" id=\"disc-", facts);
  facts_end = put_number(discs_written_, facts_end);
  facts_end = copy_text("-facts\">", facts_end);
  page_.write({facts, static_cast<std::size_t>(facts_end - facts)});
  if (disc.label.empty()) page_.write("No volume label · ");
  if (!disc.serial.empty()) {
    page_.write("Serial number ");
    write_text(disc.serial);
    page_.write(" · ");
  }
  page_.write(disc.is_folder ? "Folder " : "Listing ");
  write_text(disc.listing);
  page_.write(
      "</p>\n<p class=\"tools\"><button type=\"button\" data-all=\"close\">Collapse all "
      "folders</button> <button type=\"button\" data-all=\"open\">Expand all "
      "folders</button></p>\n");
}

void CatalogWriter::write(const Folder& folder) {
  end_rows();
  while (!open_.empty() && !is_subfolder(folder.path, path_of(open_.back()))) close_folder();
  if (!open_.empty()) open_.back().has_subfolders = true;
  if (!folder.path.empty()) ++disc_folders_;
  OpenFolder opened{};
  opened.path_begin = paths_.size();
  paths_.append(folder.path);
  opened.path_end = paths_.size();
  open_.push_back(opened);
  page_.write("<div class=\"folder\"><details open><summary><span class=\"path\">");
  if (folder.path.empty()) {
    page_.write("(ahead of the first folder)");
  } else {
    write_text(folder.path);
  }
  page_.write("</span></summary>\n");
}

void CatalogWriter::write(const Entry& entry) {
  begin_rows();
  put_row(page_, Rows(), entry, spill_);
  count(entry);
}

void CatalogWriter::write_rows(std::string_view rows, const Entry* entries, std::size_t count) {
  begin_rows();
  page_.write(rows);
  for (std::size_t i = 0; i < count; ++i) this->count(entries[i]);
}

void CatalogWriter::begin_rows() {
  if (open_.empty()) write(Folder{});  // entries ahead of every folder
  if (in_rows_) return;
  page_.write(
      "<table><thead><tr><th scope=\"col\"><button type=\"button\">Name</button>"
      "<th scope=\"col\"><button type=\"button\">Size</button>"
      "<th scope=\"col\"><button type=\"button\">Modified</button></thead><tbody>\n");
  in_rows_ = true;
}

void CatalogWriter::count(const Entry& entry) {
  if (entry.type != EntryType::file) return;
  OpenFolder& folder = open_.back();
  ++folder.files;
  folder.bytes += entry.size.value_or(0);
}

void CatalogWriter::end_rows() {
  if (in_rows_) page_.write("</tbody></table>\n");
  in_rows_ = false;
}

void CatalogWriter::close_folder() {
  end_rows();
  const OpenFolder folder = open_.back();
  open_.pop_back();
  paths_.resize(folder.path_begin);
  disc_files_ += folder.files;
  disc_bytes_ += folder.bytes;
  const std::uint64_t tree_files = folder.files + folder.tree_files;
  const std::uint64_t tree_bytes = folder.bytes + folder.tree_bytes;
  if (!open_.empty()) {
    open_.back().tree_files += tree_files;
    open_.back().tree_bytes += tree_bytes;
  }
  char totals[2 * ROW_MARKUP_ROOM];
  char* out = copy_text("</details><p class=\"totals\">", totals);
  out = put_files_and_size(folder.files, folder.bytes, out);
  if (folder.has_subfolders) {
    out = copy_text("; with subfolders ", out);
    out = put_files_and_size(tree_files, tree_bytes, out);
  }
  out = copy_text("</p></div>\n", out);
  page_.write({totals, static_cast<std::size_t>(out - totals)});
}

void CatalogWriter::write(const DiscEnd&) {
  while (!open_.empty()) close_folder();
  page_folders_ += disc_folders_;
  page_files_ += disc_files_;
  page_bytes_ += disc_bytes_;
  char totals[ROW_MARKUP_ROOM];
  char* out = copy_text("<p class=\"disc-totals\">", totals);
  out = put_count(disc_folders_, "folder", "folders", out);
  out = copy_text(", ", out);
  out = put_files_and_size(disc_files_, disc_bytes_, out);
  out = copy_text("</p>\n</section>\n", out);
  page_.write({totals, static_cast<std::size_t>(out - totals)});
}

namespace {

constexpr std::string_view TARGET_START = "<span class=\"t\"> → ";
constexpr std::string_view TARGET_END = "</span>";

/// Writes a row's size and date cells and its line end to `out`; yields their end.
char* write_row_end(const Entry& entry, char* out) {
  if (entry.type == EntryType::folder) {
    out = copy_text("<td>folder", out);
  } else if (entry.type == EntryType::link) {
    out = copy_text("<td>link", out);
  } else if (entry.size) {
    out = copy_text("<td title=\"", out);
    out = write_grouped_number(*entry.size, out);
    out = copy_text(*entry.size == 1 ? " byte\">" : " bytes\">", out);
    out = write_readable_size(*entry.size, out);
  } else {
    out = copy_text("<td>", out);
  }
  out = copy_text("<td>", out);
  if (entry.modified) {
    // YYYY-MM-DDTHH:MM as the records write it, with a space for the T.
    char* const date = out;
    out = write_timestamp(*entry.modified, out);
    if (entry.modified->has_time) date[std::string_view("YYYY-MM-DD").size()] = ' ';
  }
  *out++ = '\n';
  return out;
}

}  // namespace

std::size_t CatalogWriter::Rows::most(const Entry& entry) const {
  return (entry.name.size() + entry.target.size()) * HTML_TEXT_MOST_PER_BYTE + ROW_MARKUP_ROOM;
}

char* CatalogWriter::Rows::write_row(const Entry& entry, char* out) const {
  out = copy_text(entry.type == EntryType::folder ? "<tr class=\"d\"><td>"
                  : entry.type == EntryType::link ? "<tr class=\"l\"><td>"
                                                  : "<tr><td>",
                  out);
  out = html_text_copy(entry.name, out);
  if (!entry.target.empty()) {
    out = copy_text(TARGET_START, out);
    out = html_text_copy(entry.target, out);
    out = copy_text(TARGET_END, out);
  }
  return write_row_end(entry, out);
}

void CatalogWriter::write_text(std::string_view text) {
  // In slices that end where a character does, each as much as the room takes:
  // TEXT_SLICE bytes, or one character where the page buffer is too small.
  while (!text.empty()) {
    char* out = page_.room(TEXT_SLICE * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK);
    char character[UTF8_MOST * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK];
    const std::string_view slice = utf8_prefix(text, out != nullptr ? TEXT_SLICE : 1);
    if (out != nullptr) {
      page_.commit(html_text_copy(slice, out) - out);
    } else {
      page_.write(
          {character, static_cast<std::size_t>(html_text_copy(slice, character) - character)});
    }
    text.remove_prefix(slice.size());
  }
}

void CatalogWriter::end() {
  page_.write("</main>\n<footer class=\"summary\"><p>");
  char start[ROW_MARKUP_ROOM];
  char* out = put_count(discs_written_, "disc", "discs", start);
  out = copy_text(", ", out);
  out = put_count(page_folders_, "folder", "folders", out);
  out = copy_text(", ", out);
  out = put_files_and_size(page_files_, page_bytes_, out);
  page_.write({start, static_cast<std::size_t>(out - start)});
  page_.write("</p></footer>\n</body>\n</html>\n");
}
