// cdlistpage: turns a saved CD listing into an HTML page with one line for
// every file or folder that the listing names. The names of the two files come
// from the command line or, where it gives none, from the console dialogue.
#include <cstdlib>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/dialogue.h"
#include "app/report.h"
#include "listing/listing_encoding.h"
#include "listing/listing_scanner.h"
#include "output/index_page.h"
#include "platform/background_io.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view NO_ENTRIES_WARNING = "no entries found; is it a saved dir listing?";

/// A file of the run: one that the user named, or standard input or output,
/// which error lines name as such.
struct FileName {
  std::string name;
  bool is_standard_stream = false;
};

FileName name_argument(const std::string& argument, bool is_standard_stream,
                       const char* stream_name) {
  return is_standard_stream ? FileName{stream_name, true} : FileName{argument};
}

struct FileNames {
  FileName listing;
  FileName page;
};

/// Answers --help and --version, and reports a usage error.
int answer_without_converting(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::show_help:
      return File::standard_output().write(help_text()) ? EXIT_SUCCESS : EXIT_FAILURE;
    case CommandLine::Action::show_version:
      return File::standard_output().write(version_text()) ? EXIT_SUCCESS : EXIT_FAILURE;
    default:
      return report_usage_error(command.problem);
  }
}

/// The names from the command line, with those it lacks asked for; nullopt,
/// once reported, when an answer is missing or faulty.
std::optional<FileNames> gather_names(const CommandLine& command) {
  if (command.names.size() == 2) {
    return FileNames{
        name_argument(command.names[0], command.reads_standard_input(), "standard input"),
        name_argument(command.names[1], command.writes_standard_output(), "standard output")};
  }
  Dialogue dialogue;
  std::optional<std::string> listing =
      command.names.empty() ? dialogue.ask(LISTING_PROMPT, "input file") : command.names[0];
  if (!listing) return std::nullopt;
  std::optional<std::string> page = dialogue.ask(PAGE_PROMPT, "output file");
  if (!page || !dialogue.finish()) return std::nullopt;
  return FileNames{{*listing}, {*page}};
}

/// Opens the listing; false, once reported, when it cannot be opened.
bool open_listing(const FileName& listing, File& file) {
  if (listing.is_standard_stream) return file.open_standard_input();
  if (file.open_for_reading(listing.name)) return true;
  report_failure(listing.name, file.error());
  return false;
}

/// Opens the page; false, once reported, when it cannot be opened. A page
/// that leads to the open listing file, however its name is spelled, is
/// refused before anything is written.
bool open_page(const FileName& page, const File& listing_file, PageFile& file) {
  const std::optional<FileIdentity> listing = listing_file.identity();
  if (listing && listing == (page.is_standard_stream ? File::standard_output().identity()
                                                     : identity_of(page.name))) {
    report_failure(page.name, "is the input file itself");
    return false;
  }
  if (page.is_standard_stream) return file.open_standard_output();
  if (file.open(page.name)) return true;
  report_failure(page.name, file.error());
  return false;
}

/// Writes the page of the whole listing; false, once reported, when reading
/// the listing or writing the page failed.
bool write_page(const FileNames& names, File& listing_file, PageFile& page_file,
                const CommandLine& command) {
  ReadAhead listing_input(listing_file);
  WriteBehind page_output(page_file);
  DecodedListing listing_text(
      [&](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return listing_input.read(buffer, size, next, prepare);
      });
  ListingReader listing(
      [&](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return listing_text.read(buffer, size, next, prepare);
      });
  PageStream page([&](std::string_view block) { return page_output.write(block); });
  // A listing with a byte-order mark or in UTF-16 says its own encoding: its
  // names are UTF-8, whatever code page was named.
  const CodePage code_page =
      listing_text.is_unicode() ? CodePage{CodePage::Kind::utf8, nullptr} : command.code_page;
  std::optional<NameDecoder> decoder;  // none for raw names
  if (code_page.kind != CodePage::Kind::raw) decoder.emplace(code_page);
  write_page_header(page, command.title.value_or(std::string(DEFAULT_TITLE)));
  // Each name goes from the listing to the page in pieces; a failed page write
  // stops the run at once.
  while (!page.failed() && listing.scan_for_entry() == ScanResult::time_token) {
    EntryLine entry(page, decoder ? &*decoder : nullptr);
    std::optional<std::string_view> piece;
    while (!page.failed() && (piece = listing.read_name_piece())) entry.write(*piece);
    entry.end();
  }
  if (listing.failed()) {
    page.flush();  // a page written in place keeps the entries read so far
    page_output.finish();
    report_failure(names.listing.name, listing_file.error());
    return false;
  }
  write_page_footer(page);
  if (listing.entries_found() == 0) report_warning(names.listing.name, NO_ENTRIES_WARNING);
  if (page.flush() && page_output.finish() && page_file.commit()) return true;
  page_output.finish();  // the page file knows what failed once nothing more is written
  report_failure(names.page.name, page_file.error());
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  prepare_standard_files();
  const CommandLine command = parse_command_line(command_line_arguments(argc, argv));
  if (command.action != CommandLine::Action::convert) return answer_without_converting(command);
  const std::optional<FileNames> names = gather_names(command);
  File listing_file;
  PageFile page_file;
  if (!names || !open_listing(names->listing, listing_file) ||
      !open_page(names->page, listing_file, page_file) ||
      !write_page(*names, listing_file, page_file, command)) {
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
