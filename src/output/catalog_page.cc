#include "output/catalog_page.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "output/catalog_assets.h"
#include "output/index_page.h"
#include "output/record_rows.h"
#include "records/record_fields.h"
#include "text/html_text.h"
#include "text/record_text.h"
#include "text/utf8_text.h"

namespace {

/// Room for a row's markup and numbers, beyond its name and target.
constexpr std::size_t ROW_MARKUP_ROOM = 256;
/// The most bytes that an entry's data takes beyond its name and target.
constexpr std::size_t ENTRY_DATA_ROOM = 64;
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
  // Steps back at most three bytes, as far as a character can reach, so a long run of stray
  // continuation bytes is cut inside the run and not searched to its start.
  std::size_t cut = size;
  while (cut > 0 && size - cut < UTF8_MOST - 1 && continues(cut)) --cut;
  // Forward instead, so the slice is never empty and a caller's loop moves on. With size 1 and a
  // three-byte character, cut goes from 1 to 0, then from 1 to 3.
  if (cut == 0) {
    cut = 1;
    while (cut < UTF8_MOST && continues(cut)) ++cut;
  }
  return text.substr(0, cut);
}

/// The most digits of a 64-bit number.
constexpr std::size_t MOST_DIGITS = 20;

// Writes no NUL and returns the end of the digits, which is where the next piece goes. The caller
// must have MOST_DIGITS bytes free at `out`.
char* put_number(std::uint64_t number, char* out) {
  return std::to_chars(out, out + MOST_DIGITS, number).ptr;
}

char* put_number_signed(std::int64_t number, char* out) {
  return std::to_chars(out, out + MOST_DIGITS + 1, number).ptr;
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

/// A kind of disc by what it holds: the index shows how full a disc is
/// against the smallest that holds it.
struct DiscKind {
  std::uint64_t bytes;
  std::string_view name;
};
constexpr DiscKind DISC_KINDS[] = {
    {333000ull * 2048, "650 MB"},   // a CD of 74 minutes
    {360000ull * 2048, "700 MB"},   // a CD of 80 minutes
    {2295104ull * 2048, "4.7 GB"},  // a DVD of one layer
    {4171712ull * 2048, "8.5 GB"},  // a DVD of two layers
    {12219392ull * 2048, "25 GB"},  // a Blu-ray disc of one layer
};

/// The index's cell of how full a disc of `bytes` is: a bar and its share of
/// the smallest kind of disc that holds it.
char* put_fullness(std::uint64_t bytes, char* out) {
  for (const DiscKind& kind : DISC_KINDS) {
    if (bytes > kind.bytes) continue;
    const std::uint64_t permille = bytes * 1000 / kind.bytes;
    out = copy_text("<meter aria-hidden=\"true\" value=\"", out);
    if (permille == 1000) {
      out = copy_text("1", out);
    } else {
      out = copy_text("0.", out);
      *out++ = static_cast<char>('0' + permille / 100);
      *out++ = static_cast<char>('0' + permille / 10 % 10);
      *out++ = static_cast<char>('0' + permille % 10);
    }
    out = copy_text("\"></meter> ", out);
    out = put_number((bytes * 100 + kind.bytes / 2) / kind.bytes, out);
    out = copy_text("% of ", out);
    return copy_text(kind.name, out);
  }
  return copy_text("more than 25 GB", out);
}

/// The days from 1970-01-01 to the day, in the proleptic Gregorian calendar.
std::int64_t days_since_1970(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

/// The largest number that the page's script holds exactly (2^53); a size
/// beyond it is written as a string of its digits.
constexpr std::uint64_t EXACT_IN_SCRIPT = 1ull << 53;

/// The size field of an entry's data: a file's bytes, else a code for what
/// it is (-1 a file of no known size, -2 a folder, -3 a link).
char* put_entry_size(const Entry& entry, char* out) {
  if (entry.type == EntryType::folder) return copy_text("-2", out);
  if (entry.type == EntryType::link) return copy_text("-3", out);
  if (!entry.size) return copy_text("-1", out);
  if (*entry.size <= EXACT_IN_SCRIPT) return put_number(*entry.size, out);
  *out++ = '"';
  out = put_number(*entry.size, out);
  *out++ = '"';
  return out;
}

/// Writes an entry's date as the page's data holds it: the minutes since
/// 1970, as a string where the listing tells the day only; null for none.
char* put_entry_date(const Entry& entry, char* out) {
  if (!entry.modified) return copy_text("null", out);
  if (entry.modified->has_time) return put_number_signed(minutes_since_1970(*entry.modified), out);
  *out++ = '"';
  out = put_number_signed(minutes_since_1970(*entry.modified), out);
  *out++ = '"';
  return out;
}

/// The length of the UTF-8 sequence that begins `text`, where it is a valid
/// one of more than one byte; else 0.
std::size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned lead = byte(0);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead > 0xF4 || length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  const unsigned second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;  // an overlong form, a surrogate, or beyond U+10FFFF
  }
  return length;
}

/// Whether `folder` is a subfolder of `parent`, by their paths: `parent`'s
/// path, less a separator at its end, and a separator after it.
bool is_subfolder(std::string_view folder, std::string_view parent) {
  const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  if (parent.empty()) return false;  // the entries ahead of every folder heading
  while (!parent.empty() && is_separator(parent.back())) parent.remove_suffix(1);
  // The byte after the parent's path must be a separator, so C:\AB is not taken for a child of
  // C:\A, and something must follow it. The comparison is by exact bytes, so case matters. An
  // empty folder path fails the length test and is thus nobody's child.
  return folder.size() > parent.size() + 1 && folder.compare(0, parent.size(), parent) == 0 &&
         is_separator(folder[parent.size()]);
}

}  // namespace

std::string_view default_catalog_title(std::size_t disc_count) {
  return disc_count == 1 ? DEFAULT_TITLE : "MP3s on these CDs";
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
  // Adding 512 before dividing by 1024 rounds to the nearest tenth. For 4,508,877 bytes, unit is
  // MB and below is 4403, so (44030 + 512) / 1024 gives 43, written as 4.3 MB.
  const std::uint64_t tenths = (below * 10 + 512) / 1024;
  if (tenths < 1000) {
    out = put_number(tenths / 10, out);
    *out++ = '.';
    *out++ = static_cast<char>('0' + tenths % 10);
  } else if (const std::uint64_t whole = (below + 512) / 1024;
             whole < 1024 || unit + 1 == std::size(UNITS)) {
    out = put_number(whole, out);
  } else {  // 1023.5 or more rounds to one of the next step
    // For 1,048,575 bytes, unit is KB and whole comes to 1024, so the text is 1.0 MB and not 1024
    // KB. The test of the unit above keeps this step from running past the end of UNITS.
    ++unit;
    out = copy_text("1.0", out);
  }
  *out++ = ' ';
  return copy_text(UNITS[unit], out);
}

CatalogWriter::CatalogWriter(PageStream& page, std::optional<std::string> title,
                             std::size_t disc_count)
    : page_(page), title_(std::move(title)), disc_count_(disc_count) {}

namespace {

/// Whether a byte of a name goes into a data string as it is.
bool is_plain_in_string(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' && byte != '<' && byte != '>' &&
         byte != '&';
}

}  // namespace

char* write_catalog_string(std::string_view text, char* out) {
  *out++ = '"';
  while (!text.empty()) {
    // The usual name is plain ASCII, copied a run at a time.
    std::size_t plain = 0;
    while (plain < text.size() && is_plain_in_string(text[plain])) ++plain;
    if (plain != 0) {
      out = copy_text(text.substr(0, plain), out);
      text.remove_prefix(plain);
      continue;
    }
    const auto byte = static_cast<unsigned char>(text.front());
    std::size_t taken = 1;
    if (byte < 0x20 || byte == 0x7F) {
      out = write_utf8(byte == 0x7F ? 0x2421 : 0x2400 + byte, out);
    } else if (byte == '<' || byte == '>' || byte == '&') {
      static constexpr char HEX[] = "0123456789abcdef";
      out = copy_text("\\u00", out);
      *out++ = HEX[byte >> 4];
      *out++ = HEX[byte & 15];
    } else if (byte == '"' || byte == '\\') {
      *out++ = '\\';
      *out++ = static_cast<char>(byte);
    } else if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
    } else if ((taken = utf8_sequence(text)) == 0) {
      taken = 1;
      out = write_utf8(0xFFFD, out);
    } else if (text.substr(0, 3) == "\xE2\x80\xA8" || text.substr(0, 3) == "\xE2\x80\xA9") {
      out = copy_text(text[2] == '\xA8' ? "\\u2028" : "\\u2029", out);
    } else {
      out = copy_text(text.substr(0, taken), out);
    }
    text.remove_prefix(taken);
  }
  *out++ = '"';
  return out;
}

std::int64_t minutes_since_1970(const Timestamp& time) {
  const std::int64_t days = days_since_1970(time.year, static_cast<unsigned>(time.month),
                                            static_cast<unsigned>(time.day));
  return (days * 24 + time.hour) * 60 + time.minute;
}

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
      "</h1></header>\n<p class=\"no-script\">The search and the folders of this page need "
      "JavaScript; without it, the page shows its discs.</p>\n"
      "<div class=\"search\" role=\"search\"><label for=\"search\">Search</label> "
      "<input type=\"search\" id=\"search\" autocomplete=\"off\" spellcheck=\"false\"> "
      "<output id=\"matches\" for=\"search\" aria-live=\"polite\"></output></div>\n"
      "<main id=\"catalog\"></main>\n");
}

void CatalogWriter::write(const Disc& disc) {
  open_.clear();
  paths_.clear();
  in_disc_ = true;
  disc_begun_ = false;
  label_ = disc.label;
  DiscTotals totals;
  totals.name = disc.name;
  totals.serial = disc.serial;
  totals.listing = disc.listing;
  totals.has_label = !disc.label.empty();
  totals.is_folder = disc.is_folder;
  discs_.push_back(std::move(totals));
}

void CatalogWriter::begin_disc() {
  if (disc_begun_) return;
  disc_begun_ = true;
  const DiscTotals& disc = discs_.back();
  page_.write("<script type=\"application/json\" class=\"disc-data\">[");
  write_string(disc.name);
  page_.write(",");
  write_string(label_);
  page_.write(",");
  write_string(disc.serial);
  page_.write(",");
  write_string(disc.listing);
  page_.write(disc.is_folder ? ",1" : ",0");
}

void CatalogWriter::write(const Folder& folder) {
  begin_disc();
  while (!open_.empty()) {
    const std::size_t begin = open_.size() == 1 ? 0 : open_[open_.size() - 2];
    if (is_subfolder(folder.path, std::string_view(paths_).substr(begin, open_.back() - begin))) {
      break;
    }
    open_.pop_back();
    paths_.resize(open_.empty() ? 0 : open_.back());
  }
  char start[ROW_MARKUP_ROOM];
  char* out = copy_text(",", start);
  out = put_number(open_.size(), out);
  *out++ = ',';
  page_.write({start, static_cast<std::size_t>(out - start)});
  write_string(folder.path);
  paths_.append(folder.path);
  open_.push_back(paths_.size());
  if (!folder.path.empty()) ++discs_.back().folders;
}

void CatalogWriter::write_rows(std::string_view rows, const Entry* entries, std::size_t count) {
  begin_rows();
  page_.write_kept(rows);
  for (std::size_t i = 0; i < count; ++i) this->count(entries[i]);
}

void CatalogWriter::begin_rows() {
  begin_disc();
  if (open_.empty()) write(Folder{});  // entries ahead of every folder
}

void CatalogWriter::count(const Entry& entry) {
  if (entry.type != EntryType::file) return;
  ++discs_.back().files;
  discs_.back().bytes += entry.size.value_or(0);
}

void CatalogWriter::write(const DiscEnd&) {
  if (!in_disc_) return;
  in_disc_ = false;
  const DiscTotals& disc = discs_.back();
  left_out_last_disc_ = !disc_begun_ && !disc.has_label && disc.serial.empty() && !disc.is_folder;
  if (left_out_last_disc_) {
    discs_.pop_back();
    return;
  }
  begin_disc();
  page_.write("]</script>\n");
}

std::size_t CatalogWriter::Rows::longest_row(const Entry& entry) const {
  return catalog_string_bytes(entry.name.size()) + catalog_string_bytes(entry.target.size()) +
         ENTRY_DATA_ROOM;
}

char* CatalogWriter::Rows::write_row(const Entry& entry, char* out) const {
  *out++ = ',';
  out = write_catalog_string(entry.name, out);
  *out++ = ',';
  out = put_entry_size(entry, out);
  *out++ = ',';
  out = put_entry_date(entry, out);
  if (entry.type == EntryType::link) {
    *out++ = ',';
    out = write_catalog_string(entry.target, out);
  }
  *out++ = '\n';
  return out;
}

void CatalogWriter::write_string(std::string_view text) {
  // In slices that end where a character does, each as much as the room
  // takes: TEXT_SLICE bytes, or one character where the page buffer is too
  // small. Each slice is written as a string of its own, and the quotes
  // between them taken back.
  bool first = true;
  do {
    const std::string_view slice = utf8_prefix(text, TEXT_SLICE);
    char* out = page_.reserve(catalog_string_bytes(slice.size()));
    char local[catalog_string_bytes(TEXT_SLICE)];
    char* const start = out != nullptr ? out : local;
    char* end = write_catalog_string(slice, start);
    text.remove_prefix(slice.size());
    if (!text.empty()) --end;  // without its closing quote
    if (!first) {              // without its opening quote
      std::memmove(start, start + 1, static_cast<std::size_t>(end - start - 1));
      --end;
    }
    if (out != nullptr) {
      page_.commit(static_cast<std::size_t>(end - start));
    } else {
      page_.write({start, static_cast<std::size_t>(end - start)});
    }
    first = false;
  } while (!text.empty());
}

void CatalogWriter::write_text(std::string_view text) {
  // In slices that end where a character does, each as much as the room takes:
  // TEXT_SLICE bytes, or one character where the page buffer is too small.
  while (!text.empty()) {
    char* out = page_.reserve(TEXT_SLICE * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK);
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

void CatalogWriter::write_index() {
  page_.write(
      "<section class=\"index\" aria-labelledby=\"index-heading\"><h2 id=\"index-heading\">"
      "Discs</h2>\n<div class=\"index-table\"><table aria-labelledby=\"index-heading\"><thead><tr>"
      "<th scope=\"col\">Disc<th scope=\"col\">Serial number<th scope=\"col\">Listing"
      "<th scope=\"col\">Folders<th scope=\"col\">Files<th scope=\"col\">Size"
      "<th scope=\"col\">Full</thead><tbody>\n");
  std::size_t number = 0;
  for (const DiscTotals& disc : discs_) {
    char start[2 * ROW_MARKUP_ROOM];
    char* out = copy_text("<tr id=\"disc-", start);
    out = put_number(++number, out);
    out = copy_text("\"><th scope=\"row\">", out);
    page_.write({start, static_cast<std::size_t>(out - start)});
    write_text(disc.name);
    if (!disc.has_label) page_.write("<span class=\"quiet\"> · no volume label</span>");
    page_.write("<td>");
    write_text(disc.serial);
    page_.write(disc.is_folder ? "<td>Folder " : "<td>");
    write_text(disc.listing);
    out = copy_text("<td>", start);
    out = put_number(disc.folders, out);
    out = copy_text("<td>", out);
    out = put_number(disc.files, out);
    out = copy_text("<td>", out);
    out = put_size_span(disc.bytes, out);
    out = copy_text("<td>", out);
    out = put_fullness(disc.bytes, out);
    *out++ = '\n';
    page_.write({start, static_cast<std::size_t>(out - start)});
  }
  page_.write("</tbody></table></div></section>\n");
}

void CatalogWriter::end() {
  write_index();
  std::uint64_t folders = 0, files = 0, bytes = 0;
  for (const DiscTotals& disc : discs_) {
    folders += disc.folders;
    files += disc.files;
    bytes += disc.bytes;
  }
  page_.write("<footer class=\"summary\"><p>");
  char start[ROW_MARKUP_ROOM];
  char* out = put_count(discs_.size(), "disc", "discs", start);
  out = copy_text(", ", out);
  out = put_count(folders, "folder", "folders", out);
  out = copy_text(", ", out);
  out = put_files_and_size(files, bytes, out);
  page_.write({start, static_cast<std::size_t>(out - start)});
  page_.write("</p></footer>\n</body>\n</html>\n");
}
