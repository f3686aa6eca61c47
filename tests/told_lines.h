// What the tests of the dialects that tell entries whole share: a listing's
// lines read through its kind's dialect, each entry as one line of text.
#ifndef CDLISTPAGE_TESTS_TOLD_LINES_H_
#define CDLISTPAGE_TESTS_TOLD_LINES_H_

#include <string>
#include <string_view>
#include <vector>

#include "listing/dialects.h"
#include "listing/listing_text.h"
#include "records/record_fields.h"

/// An entry as "folder|name|type|size|modified|target", a volume as
/// "volume LABEL", a serial as "serial XXXX-XXXX", a count as "count F D".
inline std::string told_text(const ListingLine& line) {
  switch (line.kind) {
    case LineKind::volume:
      return "volume " + std::string(line.text);
    case LineKind::serial:
      return "serial " + std::string(line.text);
    case LineKind::count:
      return "count " + std::to_string(line.folders) + " " + std::to_string(line.files);
    case LineKind::entry:
      break;
    default:
      return {};
  }
  std::string text = std::string(line.folder) + "|" + std::string(line.name) + "|" +
                     std::string(entry_type_name(line.type)) + "|" +
                     (line.size ? std::to_string(*line.size) : "") + "|";
  if (line.modified) {
    char stamp[32];
    text.append(stamp, write_timestamp(*line.modified, stamp));
  } else if (line.dated_unreadably) {
    text += "?";
  }
  return text + "|" + std::string(line.target);
}

/// What the lines of `listing`, in UTF-8, tell through the dialect of `kind`,
/// lines that tell nothing left out.
inline std::vector<std::string> told_lines(ListingKind kind, std::string_view listing,
                                           const Timestamp& listed_at = {2004, 12, 1, 12, 0}) {
  ListingLineReader reader(kind, listed_at);
  std::vector<std::string> told;
  TextLines lines(listing);
  const CodePage utf8{CodePage::Kind::utf8, nullptr};
  while (const std::optional<std::string_view> line = lines.next()) {
    const std::string text = told_text(reader.read(*line, utf8));
    if (!text.empty()) told.push_back(text);
  }
  while (const std::optional<ListingLine> held = reader.finish()) told.push_back(told_text(*held));
  return told;
}

#endif  // CDLISTPAGE_TESTS_TOLD_LINES_H_
