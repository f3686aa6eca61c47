/*
 * Builds the one writer that a run's records go through, chosen by the command line's format, and
 * picks the warning for a listing that gave no entries.
 */
#include "app/record_writer.h"

#include <string>

#include "output/index_page.h"
#include "pipeline/writer_interface.h"

namespace {

constexpr std::string_view NO_ENTRIES_WARNING =
    "no entries found; is it a saved dir listing? (for the names of dir /b, add --listing bare)";
constexpr std::string_view NOT_A_DISC_WARNING =
    "nothing of a listing found; left out of the catalog";

static_assert(is_record_writer<ClassicPage>() && is_row_writer<CsvWriter>() &&
              is_row_writer<JsonLinesWriter>() && is_row_writer<CatalogWriter>());

}  // namespace

RecordWriter make_writer(const CommandLine& command, PageStream& page, std::size_t discs) {
  switch (command.format) {
    case OutputFormat::catalog:
      return RecordWriter(std::in_place_type<CatalogWriter>, page, command.title, discs);
    case OutputFormat::csv:
      return RecordWriter(std::in_place_type<CsvWriter>, page);
    case OutputFormat::jsonl:
      return RecordWriter(std::in_place_type<JsonLinesWriter>, page);
    // Any format without a case above gets the classic page, titled DEFAULT_TITLE where the
    // command line gives no title.
    default:
      return RecordWriter(std::in_place_type<ClassicPage>, page,
                          command.title.value_or(std::string(DEFAULT_TITLE)));
  }
}

// Ask before the next listing is written, as the catalog answers for its last disc; for any other
// writer `get_if` yields null, which selects NO_ENTRIES_WARNING.
std::string_view no_entries_warning(const RecordWriter& writer) {
  const auto* catalog = std::get_if<CatalogWriter>(&writer);
  return catalog && catalog->left_out_last_disc() ? NOT_A_DISC_WARNING : NO_ENTRIES_WARNING;
}
