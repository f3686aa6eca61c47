// The records of a CD collection: what a source (a listing, or a folder read
// directly) tells of each disc, its folders and their entries, as the writers
// of CSV, JSON Lines and the catalog page take them.
//
// A source yields its records in this order, once per disc: one Disc, then for
// each folder a Folder followed by that folder's entries, then one DiscEnd.
// Entries ahead of a listing's first folder heading come after a Folder with
// an empty path. All text is UTF-8. A record's text is a view into its source,
// valid until the source yields the next record; a writer that keeps a record
// copies it.
#ifndef CDLISTPAGE_RECORDS_RECORD_H_
#define CDLISTPAGE_RECORDS_RECORD_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "platform/local_time.h"

/// One disc: one listing, or one folder read directly.
struct Disc {
  std::string_view listing;  // the listing's name as given on the command line
  std::string_view name;     // the label, else the listing's file name without folder and extension
  std::string_view label;    // the volume label; empty where there is none
  std::string_view serial;   // the volume serial number, XXXX-XXXX; empty where there is none
  bool is_folder = false;    // read from a folder directly, not from a saved listing
};

/// One folder of the disc, whose entries follow it.
struct Folder {
  std::string_view path;  // as the listing's heading names it, such as D:\Country; may be empty
};

/// What an entry is: `unknown` where its listing does not tell (a bare name or
/// path without an extension, with nothing under it).
enum class EntryType { file, folder, link, unknown };

/// The time of an entry's last change, to the minute, as the listing shows it:
/// a local time (a year of four digits), perhaps without its hour and minute.
struct Timestamp : LocalTime {
  bool has_time = true;  // false where the listing tells the day only (ls, tree -D): no hour

  Timestamp() = default;
  constexpr Timestamp(int year, int month, int day, int hour, int minute, bool has_time = true)
      : LocalTime{year, month, day, hour, minute}, has_time(has_time) {}
  explicit constexpr Timestamp(const LocalTime& time) : LocalTime(time) {}
};

/// One file, folder or link of a folder. `.` and `..` are no entries.
struct Entry {
  std::string_view name;
  EntryType type = EntryType::file;
  std::optional<std::uint64_t> size;  // a file's size in bytes; none for folders and links
  std::optional<Timestamp> modified;  // none where the listing's date or time is no valid one
  std::string_view short_name;        // the 8.3 name of a Windows 95/98 or DOS line; may be empty
  std::string_view target;            // a link's target where the listing gives it; may be empty
};

/// What of its entries a writer takes: the whole entry, or its name only (the
/// classic page), which a source may then read without the other fields.
enum class EntryFields { whole, names };

/// The end of a disc's records.
struct DiscEnd {};

/// One record, as a source yields it.
using Record = std::variant<Disc, Folder, Entry, DiscEnd>;

#endif  // CDLISTPAGE_RECORDS_RECORD_H_
