// The JSON Lines writer: one JSON object per entry and line, in UTF-8, each
// line ending in LF and parsing on its own.
#ifndef CDLISTPAGE_JSON_LINES_WRITER_H_
#define CDLISTPAGE_JSON_LINES_WRITER_H_

#include <string>

#include "output/index_page.h"
#include "records/record.h"

/// Writes the records as JSON objects with the keys listing, disc, serial,
/// folder, name, type, size, modified, short_name and target, in that order;
/// the size is a number, and an absent value is null.
class JsonLinesWriter {
 public:
  explicit JsonLinesWriter(PageStream& page);

  void begin() {}
  /// Starts the lines of a disc.
  void write(const Disc& disc);
  /// Starts the lines of a folder.
  void write(const Folder& folder);
  /// Writes the entry's line.
  void write(const Entry& entry);
  void write(const DiscEnd&) {}
  void end() {}

 private:
  char* write_line(const Entry& entry, char* out) const;

  PageStream& page_;
  std::string
      disc_members_;       // the disc's listing, disc and serial, from the object's opening brace
  std::string line_head_;  // what each line begins with: the disc's and the folder's members
  std::string spill_;      // a line longer than the page buffer holds
};

#endif  // CDLISTPAGE_JSON_LINES_WRITER_H_
