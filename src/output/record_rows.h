// How the record writers put a row in the page: straight into the page
// buffer, which almost every row fits, else by way of a buffer of their own.
#ifndef CDLISTPAGE_RECORD_ROWS_H_
#define CDLISTPAGE_RECORD_ROWS_H_

#include <cstddef>
#include <string>

#include "output/index_page.h"

/// Writes one row of at most `most` bytes, which `write_row(out)` writes to
/// `out` and yields the end of: into the page buffer where it has the room,
/// else into `spill` (kept by the writer for rows longer than the page buffer)
/// and from there to the page. Nothing once the page has failed.
template <typename WriteRow>
void put_row(PageStream& page, std::size_t most, std::string& spill, WriteRow write_row) {
  if (char* const out = page.room(most)) {
    page.commit(static_cast<std::size_t>(write_row(out) - out));
    return;
  }
  if (page.failed()) return;
  spill.resize(most);
  spill.resize(static_cast<std::size_t>(write_row(&spill[0]) - spill.data()));
  page.write(spill);
}

#endif  // CDLISTPAGE_RECORD_ROWS_H_
