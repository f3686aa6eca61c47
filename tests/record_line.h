// A record written as one line of text, for tests that compare the records
// of two readings: "disc NAME SERIAL", "folder PATH", "entry NAME TYPE SIZE
// SHORT_NAME TARGET [YEAR MONTH DAY HOUR MINUTE]" and "end".
#ifndef CDLISTPAGE_TESTS_RECORD_LINE_H_
#define CDLISTPAGE_TESTS_RECORD_LINE_H_

#include <string>
#include <variant>

#include "records/record.h"

/// The record as one line; an absent size is "-".
inline std::string record_line(const Record& record) {
  if (const Disc* disc = std::get_if<Disc>(&record)) {
    return "disc " + std::string(disc->name) + " " + std::string(disc->serial);
  }
  if (const Folder* folder = std::get_if<Folder>(&record)) {
    return "folder " + std::string(folder->path);
  }
  const Entry* entry = std::get_if<Entry>(&record);
  if (!entry) return "end";
  std::string line = "entry " + std::string(entry->name) + " " +
                     std::to_string(static_cast<int>(entry->type)) + " " +
                     (entry->size ? std::to_string(*entry->size) : "-") + " " +
                     std::string(entry->short_name) + " " + std::string(entry->target);
  if (entry->modified) {
    const Timestamp& t = *entry->modified;
    for (const int field : {t.year, t.month, t.day, t.hour, t.minute}) {
      line += " " + std::to_string(field);
    }
  }
  return line;
}

#endif  // CDLISTPAGE_TESTS_RECORD_LINE_H_
