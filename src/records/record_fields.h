// The text of a record's own fields that every format writes alike: an
// entry's type and its modified time.
#ifndef CDLISTPAGE_RECORDS_RECORD_FIELDS_H_
#define CDLISTPAGE_RECORDS_RECORD_FIELDS_H_

#include <cstddef>
#include <string_view>

#include "records/record.h"

/// The name of an entry's type as the records show it: file, folder or link;
/// empty for a type not told.
std::string_view entry_type_name(EntryType type);

/// The size of a timestamp's text, YYYY-MM-DDTHH:MM.
constexpr std::size_t TIMESTAMP_SIZE = 16;

/// Writes `time` to `out` as ISO 8601 to the minute, YYYY-MM-DDTHH:MM
/// (TIMESTAMP_SIZE bytes), or as its day, YYYY-MM-DD, where it has no time;
/// yields its end.
char* write_timestamp(const Timestamp& time, char* out);

#endif  // CDLISTPAGE_RECORDS_RECORD_FIELDS_H_
