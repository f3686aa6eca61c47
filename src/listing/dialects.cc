/*
 * Picks the dialects of a kind of listing and offers them each line in order. A reader owns its
 * dialects and so what they carry from line to line: each line is read or passed over in the
 * listing's order, save those that `may_change_state` rules out, and `finish` comes after the
 * last. One dialect's yes settles most questions about that state, but `reads_names_alike` needs
 * them all to agree.
 */
#include "listing/dialects.h"

#include "listing/bare_dialect.h"
#include "listing/dir_frame.h"
#include "listing/dos_dialect.h"
#include "listing/linux_tree_dialect.h"
#include "listing/ls_dialect.h"
#include "listing/nt_dialect.h"
#include "listing/path_dialect.h"
#include "listing/powershell_dialect.h"
#include "listing/tree_dialect.h"

std::vector<std::unique_ptr<Dialect>> dialects_for(ListingKind kind, const Timestamp& listed_at,
                                                   EntryFields fields) {
  std::vector<std::unique_ptr<Dialect>> dialects;
  switch (kind) {
    // Each of these kinds never mixes with another: its dialect alone.
    case ListingKind::bare:
      dialects.push_back(std::make_unique<BareDialect>());
      break;
    case ListingKind::paths:
      dialects.push_back(std::make_unique<PathDialect>(fields));
      break;
    case ListingKind::windows_tree:
      dialects.push_back(std::make_unique<TreeDialect>(fields));
      break;
    case ListingKind::linux_tree:
      dialects.push_back(std::make_unique<LinuxTreeDialect>(listed_at, fields));
      break;
    case ListingKind::ls:
      dialects.push_back(std::make_unique<LsDialect>(listed_at, fields));
      break;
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
  // Both dialects are new for each call, so nothing is carried from one line to the next.
  if (!NtDialect().read(line, code_page, read)) DosDialect().read(line, code_page, read);
  return read;
}

ListingLine read_indented_entry(std::string_view words, const CodePage& code_page) {
  ListingLine line;
  if (!read_nt_entry(words, code_page, line)) read_dos_entry(words, line);
  // Words that read as an entry but also as a volume line or a heading are no entry: an empty line
  // is returned.
  if (line.kind != LineKind::other && read_volume_or_heading(words)) return ListingLine();
  return line;
}

ListingLine ListingLineReader::read(std::string_view line, const CodePage& code_page) {
  ListingLine read;
  read_into(line, code_page, read);
  return read;
}

void ListingLineReader::read_into(std::string_view line, const CodePage& code_page,
                                  ListingLine& line_read) {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    // The dialects after the one that takes the line neither read nor follow it.
    if (dialect->read(line, code_page, line_read)) break;
  }
}

void ListingLineReader::pass_over(std::string_view line) {
  // The line is unread, so no dialect has claimed it and all of them follow it.
  for (const std::unique_ptr<Dialect>& dialect : dialects_) dialect->follow(line);
}

bool ListingLineReader::may_change_state(std::string_view line) const {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    if (dialect->may_change_state(line)) return true;
  }
  return false;
}

void ListingLineReader::survey(std::string_view line) {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) dialect->survey(line);
}

std::optional<ListingLine> ListingLineReader::finish() {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    // Yields at most one held line, from the first dialect that has one; those after it are not
    // asked.
    if (std::optional<ListingLine> held = dialect->finish()) return held;
  }
  return std::nullopt;
}

bool ListingLineReader::holds_line() const {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    if (dialect->holds_line()) return true;
  }
  return false;
}

void ListingLineReader::join(ListingLineReader& later) {
  for (std::size_t i = 0; i < dialects_.size() && i < later.dialects_.size(); ++i) {
    // Dialects are paired by their place in the list, which matches where both readers were made
    // for the same kind.
    dialects_[i]->join(*later.dialects_[i]);
  }
}

ListingLineReader::ListingLineReader(const ListingLineReader& other) {
  for (const std::unique_ptr<Dialect>& dialect : other.dialects_) {
    // A unique_ptr cannot be copied, so each dialect copies itself with what it carries, in the
    // same order.
    dialects_.push_back(dialect->copy());
  }
}

ListingLineReader& ListingLineReader::operator=(const ListingLineReader& other) {
  // The copy is complete before anything here changes, so one that throws leaves this reader as it
  // was.
  if (this != &other) *this = ListingLineReader(other);
  return *this;
}

bool ListingLineReader::reads_names_alike() const {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    // A single dialect that depends on earlier lines is enough to make the names depend on them.
    if (!dialect->reads_names_alike()) return false;
  }
  return true;
}

bool ListingLineReader::carries_state() const {
  for (const std::unique_ptr<Dialect>& dialect : dialects_) {
    if (dialect->carries_state()) return true;
  }
  return false;
}
