// The writers' interface is checked when the program builds: each writer has
// every member, and one that lacks a member is told apart.
#include "pipeline/writer_interface.h"

#include "output/catalog_page.h"
#include "output/classic_page.h"
#include "output/csv_writer.h"
#include "output/json_lines_writer.h"

namespace {

/// A writer of rows that lacks write_rows, and whose Rows' write_row yields
/// no end.
struct WithoutWriteRows {
  struct Rows {
    std::size_t longest_row(const Entry&) const;
    void write_row(const Entry&, char*) const;
  };
  void begin();
  void write(const Disc&);
  void write(const Folder&);
  void end();
  Rows rows(const Folder&) const;
};

using namespace writer_members;

static_assert(!has_write_rows<WithoutWriteRows>::value);
static_assert(!writes<WithoutWriteRows, DiscEnd>::value);
static_assert(has_rows<WithoutWriteRows>::value);
static_assert(has_longest_row<WithoutWriteRows::Rows>::value);
static_assert(!has_write_row<WithoutWriteRows::Rows>::value);

static_assert(is_record_writer<ClassicPage>());
static_assert(is_row_writer<ClassicPage>() && is_row_writer<CsvWriter>() &&
              is_row_writer<JsonLinesWriter>() && is_row_writer<CatalogWriter>());

}  // namespace
