// The classic page written from records: the page of index_page.h, with one
// line per entry, for the records of a folder read directly and of the
// listings whose kinds tell their entries whole. Its
// names are UTF-8, written with character references beyond ASCII.
#ifndef CDLISTPAGE_OUTPUT_CLASSIC_PAGE_H_
#define CDLISTPAGE_OUTPUT_CLASSIC_PAGE_H_

#include <string>

#include "output/index_page.h"
#include "output/record_rows.h"
#include "records/record.h"
#include "text/code_page.h"

/// Writes the records' entries as the lines of the classic page.
class ClassicPage {
 public:
  /// A line shows its entry's name alone.
  static constexpr EntryFields ENTRY_FIELDS = EntryFields::names;

  /// The lines of entries, written on any thread.
  class Rows {
   public:
    explicit Rows(const NameDecoder& names) : names_(names) {}
    std::size_t longest_row(const Entry& entry) const {
      return EntryLine::most_bytes(entry.name.size());
    }
    char* write_row(const Entry& entry, char* out) const {
      return EntryLine::write_whole(entry.name, names_, out);
    }

   private:
    mutable NameDecoder names_;  // whose state lasts one name only
  };

  ClassicPage(PageStream& page, std::string title);

  /// Writes the page from <html> down to the lone <br> ahead of the entries.
  void begin() { write_page_header(page_, title_); }
  void write(const Disc&) {}
  void write(const Folder&) {}
  void write(const DiscEnd&) {}
  /// Writes the end of the page.
  void end() { write_page_footer(page_); }

  /// The lines of any folder's entries.
  Rows rows(const Folder&) const { return rows_; }
  /// Writes the lines that Rows wrote.
  void write_rows(std::string_view rows, const Entry*, std::size_t) { page_.write_kept(rows); }

 private:
  PageStream& page_;
  std::string title_;
  Rows rows_;
};

#endif  // CDLISTPAGE_OUTPUT_CLASSIC_PAGE_H_
