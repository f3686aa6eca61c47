#include "app/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/dialogue.h"
#include "app/report.h"
#include "app/saved_listing_check.h"
#include "app/walk_progress.h"
#include "listing/listing_encoding.h"
#include "listing/listing_kind.h"
#include "listing/listing_scanner.h"
#include "listing/listing_spool.h"
#include "listing/listing_text.h"
#include "output/catalog_page.h"
#include "output/classic_page.h"
#include "output/csv_writer.h"
#include "output/index_page.h"
#include "output/json_lines_writer.h"
#include "pipeline/classic_parts.h"
#include "pipeline/record_pipeline.h"
#include "pipeline/writer_interface.h"
#include "platform/background_io.h"
#include "platform/in_order.h"
#include "platform/platform.h"
#include "records/folder_walk.h"
#include "records/listing_records.h"
#include "records/record_batch.h"
#include "text/record_text.h"
#include "text/utf8_text.h"

namespace {

constexpr std::string_view NO_ENTRIES_WARNING =
    "no entries found; is it a saved dir listing? (for the names of dir /b, add --listing bare)";
constexpr std::string_view NOT_A_DISC_WARNING =
    "nothing of a listing found; left out of the catalog";

/// The page buffer of the records' formats.
constexpr std::size_t RECORDS_BUFFER_SIZE = 1 << 20;

/// A file of the run: one that the user named, or standard input or output,
/// which error lines name as such.
struct FileName {
  std::string name;
  bool is_standard_stream = false;
};

FileName listing_name(const std::string& argument) {
  return argument == "-" ? FileName{"standard input", true} : FileName{argument};
}

FileName page_name(const std::string& argument) {
  return argument == "-" ? FileName{"standard output", true} : FileName{argument};
}

struct FileNames {
  std::vector<FileName> listings;
  FileName page;
};

/// The writers of the records, one per format; the run picks one.
using RecordWriter = std::variant<ClassicPage, CsvWriter, JsonLinesWriter, CatalogWriter>;
static_assert(is_record_writer<ClassicPage>() && is_row_writer<CsvWriter>() &&
              is_row_writer<JsonLinesWriter>() && is_row_writer<CatalogWriter>());

/// A visitor of the writers made of one lambda for each.
template <typename... Visit>
struct Overloaded : Visit... {
  using Visit::operator()...;
};
template <typename... Visit>
Overloaded(Visit...) -> Overloaded<Visit...>;

/// Answers --help and --version, and reports a usage error.
int answer_without_converting(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::show_help:
      return write_answer(help_text());
    case CommandLine::Action::show_version:
      return write_answer(version_text());
    default:
      return report_usage_error(command.problem);
  }
}

/// The command line with each listing's name that holds a wildcard replaced
/// by the files it matches; nullopt, once reported, when a name matches none,
/// or the classic page gets more than one listing so, with the exit status
/// in `status`.
std::optional<CommandLine> with_wildcards_expanded(const CommandLine& command, int& status) {
  const std::size_t listings =
      command.output ? command.names.size() : std::min<std::size_t>(command.names.size(), 1);
  CommandLine expanded = command;
  expanded.names.clear();
  for (std::size_t i = 0; i < command.names.size(); ++i) {
    const std::string& name = command.names[i];
    if (i >= listings || name == "-") {
      expanded.names.push_back(name);
      continue;
    }
    const std::vector<std::string> files = files_named_by(name);
    if (files.empty()) {
      status = report_failure(name, ENOENT);
      return std::nullopt;
    }
    if (!command.output && files.size() > 1) {
      status = report_usage_error("one name too many: '" + files[1] +
                                  "' (with several listings, name the output with -o)");
      return std::nullopt;
    }
    expanded.names.insert(expanded.names.end(), files.begin(), files.end());
  }
  return expanded;
}

/// The names from the command line, with those it lacks asked for; nullopt,
/// once reported, when an answer is missing or faulty.
std::optional<FileNames> gather_names(const CommandLine& command) {
  if (const std::optional<std::string> page = command.page()) {
    FileNames names{{}, page_name(*page)};
    for (const std::string& listing : command.listings()) {
      names.listings.push_back(listing_name(listing));
    }
    return names;
  }
  Dialogue dialogue;
  std::optional<std::string> listing =
      command.names.empty() ? dialogue.ask(LISTING_PROMPT, "input file") : command.names[0];
  if (!listing || !dialogue.check_listing(*listing)) return std::nullopt;
  std::optional<std::string> page = dialogue.ask(PAGE_PROMPT, "output file");
  if (!page || !dialogue.finish()) return std::nullopt;
  return FileNames{{{*listing}}, {*page}};
}

/// Opens the listing; false, once reported, when it cannot be opened.
bool open_listing(const FileName& listing, File& file) {
  if (listing.is_standard_stream ? file.open_standard_input()
                                 : file.open_for_reading(listing.name)) {
    return true;
  }
  report_failure(listing.name, file.error());
  return false;
}

/// The names that the records give as each listing's: as on the command line,
/// or as answered at the console.
std::vector<std::string> listing_arguments(const FileNames& names, const CommandLine& command) {
  return command.listings().empty() ? std::vector<std::string>{names.listings[0].name}
                                    : command.listings();
}

/// The listings, each checked to open before the page is touched. Those on a
/// disk are opened again when their turn comes, so that a collection of any
/// size needs no more than one at a time; any other (standard input, a FIFO)
/// stays open, as what it holds can be read only once. A listing that names a
/// folder is that folder, read directly: it stays open too.
struct OpenedListings {
  std::vector<std::unique_ptr<File>> kept;  // the ones kept open, by listing; null for others
  std::vector<std::unique_ptr<FolderWalk>> walks;  // the folders, by listing; null for others
  std::vector<FileIdentity> identities;            // of those that tell one, for the page's check
};

/// The walk of the folder `listing`, opened; null, once reported, when the
/// folder cannot be read. Its warnings clear the progress line first.
std::unique_ptr<FolderWalk> open_walk(const FileName& listing, const std::string& argument,
                                      WalkProgress& progress) {
  auto walk = std::make_unique<FolderWalk>(
      listing.name, argument, [&progress](std::string_view path, std::string_view reason) {
        progress.clear();
        report_warning(path, reason);
      });
  if (walk->open()) return walk;
  report_failure(listing.name, walk->error());
  return nullptr;
}

std::optional<OpenedListings> open_listings(const std::vector<FileName>& listings,
                                            const std::vector<std::string>& arguments,
                                            WalkProgress& progress) {
  OpenedListings opened;
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const FileName& listing = listings[i];
    auto file = std::make_unique<File>();
    if (listing.is_standard_stream) {
      file->open_standard_input();
    } else if (!file->open_for_reading(listing.name)) {
      if (file->error() != EISDIR) {
        report_failure(listing.name, file->error());
        return std::nullopt;
      }
      std::unique_ptr<FolderWalk> walk = open_walk(listing, arguments[i], progress);
      if (!walk) return std::nullopt;
      opened.walks.push_back(std::move(walk));
      opened.kept.push_back(nullptr);
      continue;
    }
    opened.walks.push_back(nullptr);
    if (const std::optional<FileIdentity> identity = file->identity()) {
      opened.identities.push_back(*identity);
    }
    if (file->is_disk_file()) file.reset();
    opened.kept.push_back(std::move(file));
  }
  return opened;
}

/// Opens the page; false, once reported, when it cannot be opened. A page
/// that leads to one of the listings, however its name is spelled, is
/// refused before anything is written; so is, with `refuse_saved_listing`
/// (a page named without -o), one that is a saved listing: a second listing
/// named by mistake.
bool open_page(const FileName& page, const std::vector<FileIdentity>& listings,
               bool refuse_saved_listing, PageFile& file) {
  const std::optional<FileIdentity> identity =
      page.is_standard_stream ? File::standard_output().identity() : identity_of(page.name);
  for (const FileIdentity& listing : listings) {
    if (identity == listing) {
      report_failure(page.name, "is the input file itself");
      return false;
    }
  }
  if (refuse_saved_listing && !page.is_standard_stream && is_saved_listing(page.name)) {
    report_failure(page.name, "is a saved listing, not a page; name another output");
    return false;
  }
  if (page.is_standard_stream ? file.open_standard_output() : file.open(page.name)) return true;
  report_failure(page.name, file.error());
  return false;
}

/// The disc's name where its listing gives no label: the listing's file name
/// without its folder and extension.
std::string disc_name(const FileName& listing) {
  if (listing.is_standard_stream) return listing.name;
  std::string name = listing.name;
  const std::size_t folder_end = name.find_last_of("/\\");
  if (folder_end != std::string::npos) name.erase(0, folder_end + 1);
  const std::size_t extension = name.rfind('.');
  if (extension != std::string::npos && extension != 0) name.erase(extension);
  return name;
}

/// The code page that the language of a listing's first lines, `head`,
/// tells, as its records take it; 437 where they tell none.
CodePage code_page_told_by(std::string_view head) {
  ListingRecordOptions options;
  options.part_size = head.size() + 1;  // one part, surveyed on this thread: no thread started
  return ListingRecords(head, options).code_page();
}

/// The code page of a listing's names: a listing that says its own encoding
/// (a byte-order mark, or UTF-16) has UTF-8 names, whatever code page was
/// named.
CodePage names_code_page(ListingEncoding encoding, const CommandLine& command) {
  return encoding == ListingEncoding::eight_bit ? command.code_page
                                                : CodePage{CodePage::Kind::utf8, nullptr};
}

/// Reports the warnings of the classic page's scan of a listing.
void report_scan_warnings(const FileName& name, const ClassicScan& scan) {
  for (const UnreadTable& table : scan.unread_tables) {
    report_warning(name.name, unread_table_warning(table.heading, table.lines, table.first_line));
  }
  if (scan.names_with_nul > 0) report_warning(name.name, nul_name_warning(scan.first_nul_line));
}

/// The code pages of the classic page's names: without --codepage, an 8-bit
/// listing's names are in the code page that its first bytes, `head`, tell,
/// or in UTF-8.
ClassicNames classic_names(const CommandLine& command, ListingEncoding encoding,
                           std::string_view head) {
  ClassicNames names{names_code_page(encoding, command), std::nullopt};
  if (!command.code_page_name && encoding == ListingEncoding::eight_bit) {
    names.told = code_page_told_by(head);
  }
  return names;
}

/// The entries of one listing, found by the scan as it is read, as lines of
/// the classic page; false when reading the listing failed.
bool write_classic_entries(const ListingSource& source, const FileName& name, PageStream& page,
                           const ClassicNames& names, std::size_t& entries) {
  ListingReader listing(source);
  ClassicScan scan;
  write_scanned_entries(listing, page, names, false, scan);
  entries = scan.entries;
  report_scan_warnings(name, scan);
  return !scan.failed;
}

/// When the listing was saved, for the dates that a listing writes without
/// their year: the listing file's last change, or for standard input now.
Timestamp listed_at(const File& listing_file, const FileName& listing) {
  std::optional<LocalTime> time =
      listing.is_standard_stream ? std::nullopt : listing_file.modified();
  if (!time) time = local_time_now();
  if (!time) return Timestamp{1970, 1, 1, 0, 0};
  return Timestamp{*time};
}

/// How the records of the listing, of `kind`, are read, its names in `code_page`.
ListingRecordOptions record_options(const File& listing_file, const FileName& listing,
                                    const std::string& argument, const CommandLine& command,
                                    const CodePage& code_page, ListingKind kind) {
  ListingRecordOptions options;
  options.listing = argument;
  options.disc_name = disc_name(listing);
  options.code_page = code_page;
  options.kind = kind;
  if (kind != ListingKind::dir) {
    options.listed_at = listed_at(listing_file, listing);
    options.dot_entries = options.names_only = command.format == OutputFormat::classic;
  }
  if (command.date_order_name) {
    options.date_order = command.day_first ? DateOrder::day_first : DateOrder::month_first;
  }
  options.warn = [&listing](std::string_view warning) { report_warning(listing.name, warning); };
  return options;
}

/// The listing's records through the writer (the classic page of a `dir`
/// listing comes from its scan instead).
void write_listing_records(ListingRecords& records, RecordWriter& writer, const PageStream& page) {
  std::visit([&](auto& out) { write_listing_parts(records, out, page); }, writer);
}

/// The records of a listing file on a disk in 8-bit or UTF-8 text, read by
/// positioned reads of its parts, as they are read at once; the classic page
/// of a `dir` listing scanned in its parts. Nullopt, with nothing written and
/// the file to be read from where it was, where it is no such file, or where
/// that classic page is to be scanned as the listing is read; else the errno
/// value of a read that failed, or 0.
std::optional<int> write_positioned_listing_records(File& listing_file, const FileName& listing,
                                                    const std::string& argument,
                                                    RecordWriter& writer, PageStream& page,
                                                    const CommandLine& command,
                                                    std::size_t& entries) {
  const std::optional<std::uint64_t> from = listing_file.read_position();
  const std::uint64_t size = listing_file.disk_size();
  if (!from || *from >= size || size - *from > SIZE_MAX / 2) return std::nullopt;
  // Its first bytes, for its encoding and its kind.
  std::string head_bytes(KIND_HEAD_SIZE, '\0');
  int error = 0;
  const std::ptrdiff_t head_size =
      listing_file.read_at(head_bytes.data(), head_bytes.size(), *from, error);
  if (head_size < 0) return error;
  const std::string_view start(head_bytes.data(), static_cast<std::size_t>(head_size));
  const std::string_view head = start.substr(0, ENCODING_HEAD_SIZE);
  const ListingEncoding encoding = encoding_of(head);
  if (encoding != ListingEncoding::eight_bit && encoding != ListingEncoding::utf8_with_mark) {
    if (!listing_file.seek_to(*from)) return listing_file.error();
    return std::nullopt;
  }
  const ListingKind kind =
      kind_for(command.listing_choice, start.substr(byte_order_mark_size(encoding, head)));
  const bool scanned = kind == ListingKind::dir && command.format == OutputFormat::classic;
  // The classic page of a `dir` listing with a byte-order mark is scanned as
  // it is read, and so is any on fewer than four processors: the scan there,
  // with the listing read ahead and the page written behind on threads of
  // their own, is as quick as the parts or quicker.
  if (scanned && (encoding != ListingEncoding::eight_bit || helping_threads() < 4)) {
    if (!listing_file.seek_to(*from)) return listing_file.error();
    return std::nullopt;
  }
  const std::uint64_t text_from = *from + byte_order_mark_size(encoding, head);
  const PositionedRead read = [&listing_file, text_from](char* buffer, std::size_t count,
                                                         std::uint64_t at, int& failure) {
    return listing_file.read_at(buffer, count, text_from + at, failure);
  };
  if (scanned) {
    ClassicScan scan;
    write_classic_parts(read, size - text_from, page, classic_names(command, encoding, start),
                        ClassicParts(), scan);
    entries = scan.entries;
    report_scan_warnings(listing, scan);
    return scan.failed ? scan.error : 0;
  }
  ListingRecords records(read, static_cast<std::size_t>(size - text_from),
                         record_options(listing_file, listing, argument, command,
                                        names_code_page(encoding, command), kind));
  if (!records.failed()) write_listing_records(records, writer, page);
  entries = records.entries_found();
  return records.failed() ? records.error() : 0;
}

/// The records of the folder that `walk` reads, through the writer, with the
/// files of the page left out; the progress line meanwhile.
void write_walk_records(FolderWalk& walk, const std::vector<FileIdentity>& left_out,
                        RecordWriter& writer, const PageStream& page, WalkProgress& progress,
                        std::size_t& entries) {
  for (const FileIdentity& file : left_out) walk.leave_out(file);
  progress.start();
  entries += std::visit(
      [&](auto& out) {
        return write_one_at_a_time(walk, out, page, [&progress](const FolderWalk& read) {
          progress.update(read.folders_read(), read.files_read());
        });
      },
      writer);
  progress.clear();
}

RecordWriter make_writer(const CommandLine& command, PageStream& page, std::size_t discs) {
  switch (command.format) {
    case OutputFormat::catalog:
      return RecordWriter(std::in_place_type<CatalogWriter>, page, command.title, discs);
    case OutputFormat::csv:
      return RecordWriter(std::in_place_type<CsvWriter>, page);
    case OutputFormat::jsonl:
      return RecordWriter(std::in_place_type<JsonLinesWriter>, page);
    default:
      return RecordWriter(std::in_place_type<ClassicPage>, page,
                          command.title.value_or(std::string(DEFAULT_TITLE)));
  }
}

/// The warning for a listing without entries: the catalog leaves one in which
/// nothing of a listing is found out.
std::string_view no_entries_warning(const RecordWriter& writer) {
  const auto* catalog = std::get_if<CatalogWriter>(&writer);
  return catalog && catalog->left_out_last_disc() ? NOT_A_DISC_WARNING : NO_ENTRIES_WARNING;
}

/// The entries of a saved listing, as lines of the classic page or as records
/// through the writer; 0, or the errno value of what failed in reading the
/// listing, with the file that failed in `failed_file` where it is not the
/// listing (its temporary copy).
int write_saved_listing(File& listing_file, const FileName& listing, const std::string& argument,
                        RecordWriter& writer, PageStream& page, const CommandLine& command,
                        std::size_t& entries, std::string& failed_file) {
  if (const std::optional<int> error = write_positioned_listing_records(
          listing_file, listing, argument, writer, page, command, entries)) {
    return *error;
  }
  ReadAhead listing_input(listing_file);
  DecodedListing listing_text(
      [&](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return listing_input.read(buffer, size, next, prepare);
      });
  // Its first bytes are read first, for its kind.
  ListingHead listing_head(
      [&](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return listing_text.read(buffer, size, next, prepare);
      },
      KIND_HEAD_SIZE);
  const ListingSource source = [&](char* buffer, std::size_t size, char* next,
                                   const ChunkPreparer& prepare) {
    return listing_head.read(buffer, size, next, prepare);
  };
  const CodePage code_page = names_code_page(listing_text.encoding(), command);
  const ListingKind kind = kind_for(command.listing_choice, listing_head.head());
  if (command.format == OutputFormat::classic && kind == ListingKind::dir) {
    const ClassicNames names = classic_names(command, listing_text.encoding(), listing_head.head());
    return write_classic_entries(source, listing, page, names, entries) ? 0 : listing_file.error();
  }
  // Any other listing (from a pipe or a terminal, or in UTF-16) is read
  // through once into a temporary file, whose parts are then read as a
  // listing file's are.
  ListingSpool spool;
  switch (spool.copy(source, ListingReader::DEFAULT_CHUNK_SIZE)) {
    case ListingRead::failed:
      return listing_file.error();
    case ListingRead::stopped:
      failed_file = spool.name();
      return spool.error();
    case ListingRead::ended:
      break;
  }
  if (spool.size() > SIZE_MAX / 2) {
    failed_file = spool.name();
    return EFBIG;
  }
  ListingRecords records(
      [&spool](char* buffer, std::size_t count, std::uint64_t at, int& failure) {
        return spool.read_at(buffer, count, at, failure);
      },
      static_cast<std::size_t>(spool.size()),
      record_options(listing_file, listing, argument, command, code_page, kind));
  if (!records.failed()) write_listing_records(records, writer, page);
  entries = records.entries_found();
  if (records.failed()) failed_file = spool.name();
  return records.failed() ? records.error() : 0;
}

/// Writes the page or the records of every listing; false, once reported,
/// when reading a listing or writing the page failed.
bool write_output(const FileNames& names, OpenedListings& listings, const CommandLine& command,
                  PageFile& page_file, WalkProgress& progress, std::size_t& entries_written) {
  WriteBehind page_output(page_file);
  // The records' rows go to the page in larger blocks: fewer hand-overs to
  // the writing thread, which then keeps up with them.
  PageStream page([&](std::string_view block) { return page_output.write(block); },
                  command.format == OutputFormat::classic ? PageStream::DEFAULT_BUFFER_SIZE
                                                          : RECORDS_BUFFER_SIZE);
  RecordWriter writer = make_writer(command, page, names.listings.size());
  std::visit([](auto& out) { out.begin(); }, writer);
  const std::vector<std::string> arguments = listing_arguments(names, command);
  // A folder read directly never lists the page, nor the file it replaces.
  std::vector<FileIdentity> page_files;
  for (const std::optional<FileIdentity>& file :
       {page_file.identity(),
        names.page.is_standard_stream ? std::nullopt : identity_of(names.page.name)}) {
    if (file) page_files.push_back(*file);
  }
  for (std::size_t i = 0; i < names.listings.size() && !page.failed(); ++i) {
    const FileName& listing = names.listings[i];
    int error = 0;
    std::string failed_file;  // where it is not the listing
    // Memory that runs out while a listing is read is that listing's failure.
    try {
      if (listings.walks[i]) {
        write_walk_records(*listings.walks[i], page_files, writer, page, progress, entries_written);
        continue;
      }
      File reopened;
      File& listing_file = listings.kept[i] ? *listings.kept[i] : reopened;
      if (!listings.kept[i] && !open_listing(listing, reopened)) return false;
      std::size_t entries = 0;
      error = write_saved_listing(listing_file, listing, arguments[i], writer, page, command,
                                  entries, failed_file);
      if (error == 0 && entries == 0) report_warning(listing.name, no_entries_warning(writer));
      entries_written += entries;
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
    if (error != 0) {
      page.flush();  // a page written in place keeps the entries read so far
      page_output.finish();
      report_failure(failed_file.empty() ? listing.name : failed_file, error);
      return false;
    }
  }
  std::visit([](auto& out) { out.end(); }, writer);
  if (page.flush() && page_output.finish() && page_file.commit()) return true;
  page_output.finish();  // the page file knows what failed once nothing more is written
  report_failure(names.page.name, page_file.error());
  return false;
}

/// The listings converted, and what was written told in `done`.
int convert(const CommandLine& given, std::string& done) {
  int status = EXIT_SUCCESS;
  const std::optional<CommandLine> expanded = with_wildcards_expanded(given, status);
  if (!expanded) return status;
  const CommandLine& command = *expanded;
  const std::optional<FileNames> names = gather_names(command);
  if (!names) return EXIT_FAILURE;
  WalkProgress progress;
  std::optional<OpenedListings> listings =
      open_listings(names->listings, listing_arguments(*names, command), progress);
  PageFile page_file;
  if (!listings || !open_page(names->page, listings->identities, !command.output, page_file)) {
    return EXIT_FAILURE;
  }
  std::size_t entries = 0;
  // Memory that runs out outside the reading of a listing is the page's
  // failure; the page file, not committed, leaves the old page as it was.
  try {
    if (!write_output(*names, *listings, command, page_file, progress, entries)) {
      return EXIT_FAILURE;
    }
  } catch (const std::bad_alloc&) {
    return report_failure(names->page.name, ENOMEM);
  }
  char count[32];
  done = "wrote " +
         (names->page.is_standard_stream ? names->page.name : full_path(names->page.name)) + " (" +
         std::string(count, write_grouped_number(entries, count)) +
         (entries == 1 ? " entry)" : " entries)");
  return EXIT_SUCCESS;
}

}  // namespace

int run(const CommandLine& command) {
  if (command.action != CommandLine::Action::convert) return answer_without_converting(command);
  std::string done;
  const int status = convert(command, done);
  // A window that closes as the program ends shows what happened until the
  // user has read it: the error line, or what was written.
  if (console_window_is_own()) {
    if (!done.empty()) report_failure(done);
    wait_for_enter();
  }
  return status;
}
