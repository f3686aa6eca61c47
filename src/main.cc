// cdlistpage: asks for a saved CD listing and a page name, and writes an HTML
// page with one line for every file or folder that the listing names.
#include <cstdlib>
#include <optional>
#include <string>

#include "dialogue.h"
#include "index_page.h"
#include "listing_scanner.h"
#include "platform.h"
#include "report.h"

namespace {

/// True when `page_name` leads to the open listing file, however it is
/// spelled: through another case, a link or another path.
bool names_listing(const File& listing_file, const std::string& page_name) {
  const std::optional<FileIdentity> listing = listing_file.identity();
  return listing && listing == identity_of(page_name);
}

/// Writes the page of the whole listing; false, once reported, when reading
/// the listing failed. The page then keeps the entries read so far.
bool write_page(File& listing_file, const std::string& listing_name, PageStream& page) {
  ListingReader listing(
      [&](char* buffer, std::size_t size) { return listing_file.read(buffer, size); });
  write_page_header(page);
  // Each name goes from the listing to the page in pieces; a failed page write
  // stops the run at once.
  while (!page.failed() && listing.scan_for_entry() == ScanResult::time_token) {
    EntryLine entry(page);
    std::optional<std::string_view> piece;
    while (!page.failed() && (piece = listing.read_name_piece())) entry.write(*piece);
  }
  if (listing.failed()) {
    page.flush();  // keeps the entries read so far; the page has no footer
    report_failure(listing_name, listing_file.error());
    return false;
  }
  write_page_footer(page);
  return true;
}

}  // namespace

int main() {
  prepare_standard_files();
  Dialogue dialogue;
  const std::optional<std::string> listing_name = dialogue.ask(LISTING_PROMPT, "input file");
  if (!listing_name) return EXIT_FAILURE;
  const std::optional<std::string> page_name = dialogue.ask(PAGE_PROMPT, "output file");
  if (!page_name) return EXIT_FAILURE;

  File listing_file;
  if (!listing_file.open_for_reading(*listing_name)) {
    return report_failure(*listing_name, listing_file.error());
  }
  if (names_listing(listing_file, *page_name)) {
    return report_failure(*page_name, "is the input file itself");
  }
  File page_file;
  if (!page_file.open_for_writing(*page_name)) {
    return report_failure(*page_name, page_file.error());
  }
  PageStream page([&](std::string_view block) { return page_file.write(block); });
  if (!write_page(listing_file, *listing_name, page)) return EXIT_FAILURE;
  if (!page.flush() || !page_file.close()) return report_failure(*page_name, page_file.error());
  return EXIT_SUCCESS;
}
