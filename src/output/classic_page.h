// The classic page written from records: the page of index_page.h, with one
// line per entry, for the records of a source that is no saved listing. Its
// names are UTF-8, written with character references beyond ASCII.
#ifndef CDLISTPAGE_OUTPUT_CLASSIC_PAGE_H_
#define CDLISTPAGE_OUTPUT_CLASSIC_PAGE_H_

#include <string>

#include "output/index_page.h"
#include "records/record.h"
#include "text/code_page.h"

/// Writes the records' entries as the lines of the classic page.
class ClassicPage {
 public:
  ClassicPage(PageStream& page, std::string title);

  /// Writes the page from <html> down to the lone <br> ahead of the entries.
  void begin() { write_page_header(page_, title_); }
  void write(const Disc&) {}
  void write(const Folder&) {}
  void write(const Entry& entry) { write_entry_line(page_, entry.name, &names_); }
  void write(const DiscEnd&) {}
  /// Writes the end of the page.
  void end() { write_page_footer(page_); }

 private:
  PageStream& page_;
  std::string title_;
  NameDecoder names_;
};

#endif  // CDLISTPAGE_OUTPUT_CLASSIC_PAGE_H_
