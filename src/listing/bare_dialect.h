// The names of `dir /b` (and Get-ChildItem -Name): one name per line and
// nothing else, so that no line says it is a listing. Read only when the user
// asks for it.
#ifndef CDLISTPAGE_LISTING_BARE_DIALECT_H_
#define CDLISTPAGE_LISTING_BARE_DIALECT_H_

#include <memory>
#include <optional>
#include <string_view>

#include "listing/dialect.h"

/// Reads a listing of bare names: every line that holds more than blanks is an
/// entry of the folder with the empty path.
class BareDialect : public Dialect {
 public:
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  std::unique_ptr<Dialect> copy() const override { return std::make_unique<BareDialect>(*this); }
  bool reads_names_alike() const override { return true; }
};

#endif  // CDLISTPAGE_LISTING_BARE_DIALECT_H_
