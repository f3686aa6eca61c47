// The dialect of `dir` on Windows 95/98 and DOS: the short name and its
// extension, the size or <DIR>, the date and the time (10:30p, or 22:30
// right after the date), then the long name; a line that ends at its time
// (DOS) is named by its short name. Any other line in which a time such as
// 10:30p stands is an entry too, the rest of its line its name. A word that
// begins with "listed:" is the end marker.
#ifndef CDLISTPAGE_LISTING_DOS_DIALECT_H_
#define CDLISTPAGE_LISTING_DOS_DIALECT_H_

#include <memory>
#include <optional>
#include <string_view>

#include "listing/dialect.h"
#include "listing/line_layout.h"

/// Reads the line's words for an entry of Windows 95/98 and DOS, or its end
/// marker: `read` is then an entry or the end marker, else other.
void read_dos_entry(std::string_view line, ListingLine& read);

/// The lines of `dir` on Windows 95/98 and DOS, with the volume lines,
/// headings and summaries around them: the last dialect of a `dir` listing,
/// which reads every line that the others leave.
class DosDialect : public Dialect {
 public:
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  std::unique_ptr<Dialect> copy() const override { return std::make_unique<DosDialect>(*this); }
};

#endif  // CDLISTPAGE_LISTING_DOS_DIALECT_H_
