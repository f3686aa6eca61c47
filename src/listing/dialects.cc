#include "listing/dialects.h"

#include "listing/dir_frame.h"
#include "listing/dos_dialect.h"
#include "listing/nt_dialect.h"
#include "listing/powershell_dialect.h"

ListingKind pick_listing_kind(std::string_view /*listing_start*/) {
  // Every listing read today is one of `dir`'s, whose dialects tell each
  // line apart on its own.
  return ListingKind::dir;
}

std::vector<std::unique_ptr<Dialect>> dialects_for(ListingKind kind) {
  std::vector<std::unique_ptr<Dialect>> dialects;
  switch (kind) {
    case ListingKind::dir:
      // A table's lines first, which it holds by its columns; then an NT
      // line, told by its first words; Windows 95/98 and DOS read the rest.
      dialects.push_back(std::make_unique<PowerShellTableDialect>());
      dialects.push_back(std::make_unique<NtDialect>());
      dialects.push_back(std::make_unique<DosDialect>());
      break;
  }
  return dialects;
}

ListingLine read_listing_line(std::string_view line, const CodePage& code_page) {
  ListingLine read;
  if (!NtDialect().read(line, code_page, read)) DosDialect().read(line, code_page, read);
  return read;
}

ListingLine read_indented_entry(std::string_view words, const CodePage& code_page) {
  ListingLine line;
  if (!read_nt_entry(words, code_page, line)) read_dos_entry(words, line);
  if (line.kind != LineKind::other && read_volume_or_heading(words)) return ListingLine();
  return line;
}

ListingLine ListingLineReader::read(std::string_view line, const CodePage& code_page) {
  ListingLine read;
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    if (dialect->read(line, code_page, read)) break;
  }
  return read;
}

void ListingLineReader::pass_over(std::string_view line) {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) dialect->follow(line);
}

ListingLineReader::ListingLineReader(const ListingLineReader& other) {
  for (const std::unique_ptr<Dialect>& dialect : other.dialects_) {
    dialects_.push_back(dialect->copy());
  }
}

ListingLineReader& ListingLineReader::operator=(const ListingLineReader& other) {
  if (this != &other) *this = ListingLineReader(other);
  return *this;
}

bool ListingLineReader::carries_state() const {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    if (dialect->carries_state()) return true;
  }
  return false;
}
