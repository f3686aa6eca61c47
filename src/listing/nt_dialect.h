// The dialect of `dir` on Windows NT and later: a date, a time with perhaps
// a marker (AM, PM, p. m.) after it or ahead of it (오후 10:30), the size or
// the kind (<DIR>, <JUNCTION> [target]), then the name.
#ifndef CDLISTPAGE_LISTING_NT_DIALECT_H_
#define CDLISTPAGE_LISTING_NT_DIALECT_H_

#include <memory>
#include <optional>
#include <string_view>

#include "listing/dialect.h"
#include "listing/line_layout.h"

/// Reads the line's words for an entry of Windows NT and later: true where
/// its first words are a date and a time (the line is then an entry, or
/// nothing where no size or kind follows), false where the line is left to
/// the next dialect.
bool read_nt_entry(std::string_view line, const CodePage& code_page, ListingLine& read);

/// The lines of `dir` on Windows NT and later, with the volume lines,
/// headings and summaries around them.
class NtDialect : public Dialect {
 public:
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  std::unique_ptr<Dialect> copy() const override { return std::make_unique<NtDialect>(*this); }
};

#endif  // CDLISTPAGE_LISTING_NT_DIALECT_H_
