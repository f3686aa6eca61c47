// The writers of the records, one per format, and the one that a run picks.
#ifndef CDLISTPAGE_APP_RECORD_WRITER_H_
#define CDLISTPAGE_APP_RECORD_WRITER_H_

#include <cstddef>
#include <string_view>
#include <variant>

#include "app/command_line.h"
#include "output/catalog_page.h"
#include "output/classic_page.h"
#include "output/csv_writer.h"
#include "output/json_lines_writer.h"
#include "output/page_stream.h"

/// The writers of the records, one per format; the run picks one.
using RecordWriter = std::variant<ClassicPage, CsvWriter, JsonLinesWriter, CatalogWriter>;

/// The writer of the format that the command line asks for, into `page`, of
/// `discs` listings.
RecordWriter make_writer(const CommandLine& command, PageStream& page, std::size_t discs);

/// The warning for a listing without entries: the catalog leaves one in which
/// nothing of a listing is found out.
std::string_view no_entries_warning(const RecordWriter& writer);

#endif  // CDLISTPAGE_APP_RECORD_WRITER_H_
