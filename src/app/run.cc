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
#include "app/file_name.h"
#include "app/listing_input.h"
#include "app/record_writer.h"
#include "app/report.h"
#include "app/saved_listing_check.h"
#include "app/walk_progress.h"
#include "app/walk_records.h"
#include "output/page_stream.h"
#include "platform/background_io.h"
#include "platform/platform.h"
#include "records/folder_walk.h"
#include "text/record_text.h"

namespace {

/// The page buffer of the records' formats, and how much of their rows, kept
/// as they are, goes to the page file in one hand-over: with 1 MiB, 1 to 1.6
/// MiB more memory was held for the same speed.
constexpr std::size_t RECORDS_BUFFER_SIZE = 1 << 19;

/// The listing that `argument` names: "-" is standard input.
FileName listing_name(const std::string& argument) {
  return argument == "-" ? FileName{"standard input", true} : FileName{argument};
}

/// The page that `argument` names: "-" is standard output.
FileName page_name(const std::string& argument) {
  return argument == "-" ? FileName{"standard output", true} : FileName{argument};
}

/// The files of a run: its listings and its page.
struct FileNames {
  std::vector<FileName> listings;
  FileName page;
};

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

/// The files that a folder read directly leaves out: the page, and the file
/// that it replaces.
std::vector<FileIdentity> page_files(const FileName& page, const PageFile& page_file) {
  std::vector<FileIdentity> files;
  for (const std::optional<FileIdentity>& file :
       {page_file.identity(), page.is_standard_stream ? std::nullopt : identity_of(page.name)}) {
    if (file) files.push_back(*file);
  }
  return files;
}

/// The entries of a saved listing through the writer, its file `kept` open
/// or else opened again, their count added to `entries_written`; 0, or the
/// errno value of what failed in reading it, with the file that failed in
/// `failed_file` where it is not the listing; nullopt, once reported, when
/// the listing cannot be opened again.
std::optional<int> write_listing_file(const FileName& listing, const std::string& argument,
                                      File* kept, const CommandLine& command, RecordWriter& writer,
                                      PageStream& page, std::size_t& entries_written,
                                      std::string& failed_file) {
  File reopened;
  File& listing_file = kept ? *kept : reopened;
  if (!kept && !open_listing(listing, reopened)) return std::nullopt;
  std::size_t entries = 0;
  const int error = write_saved_listing({listing_file, listing, argument}, command, writer, page,
                                        entries, failed_file);
  if (error == 0 && entries == 0) report_warning(listing.name, no_entries_warning(writer));
  entries_written += entries;
  return error;
}

/// Ends the records and commits the page; false, once reported, when
/// writing the page failed.
bool commit_page(RecordWriter& writer, PageStream& page, WriteBehind& page_output,
                 PageFile& page_file, const FileName& name) {
  std::visit([](auto& out) { out.end(); }, writer);
  if (page.flush() && page_output.finish() && page_file.commit()) return true;
  page_output.finish();  // the page file knows what failed once nothing more is written
  report_failure(name.name, page_file.error());
  return false;
}

/// The page's stream, written behind by `page_output`, for `format`. The
/// records' rows go to the page in larger blocks where many helpers make
/// them: fewer hand-overs to the writing thread, each a wake-up that the
/// run's thread waits for. On fewer processors, where the rows come slower,
/// the smaller buffer holds less memory for the same speed. The classic
/// page's parts, which the run's thread only takes in order, are written on
/// that thread (PageStream::write_here).
PageStream page_stream_to(WriteBehind& page_output, OutputFormat format) {
  const bool many_helpers = usable_processors() >= 4;
  return PageStream(
      [&page_output](const PageBlocks& blocks) { return page_output.write(blocks); },
      format != OutputFormat::classic && many_helpers ? RECORDS_BUFFER_SIZE
                                                      : PageStream::DEFAULT_BUFFER_SIZE,
      [&page_output](std::string_view block) { return page_output.write_here(block); });
}

/// Writes the page or the records of every listing; false, once reported,
/// when reading a listing or writing the page failed.
bool write_output(const FileNames& names, OpenedListings& listings, const CommandLine& command,
                  PageFile& page_file, WalkProgress& progress, std::size_t& entries_written) {
  WriteBehind page_output(page_file);
  PageStream page = page_stream_to(page_output, command.format);
  RecordWriter writer = make_writer(command, page, names.listings.size());
  std::visit([](auto& out) { out.begin(); }, writer);
  const std::vector<std::string> arguments = listing_arguments(names, command);
  // A folder read directly never lists the page, nor the file it replaces.
  const std::vector<FileIdentity> left_out = page_files(names.page, page_file);
  for (std::size_t i = 0; i < names.listings.size() && !page.failed(); ++i) {
    const FileName& listing = names.listings[i];
    std::optional<int> error = 0;
    std::string failed_file;  // where it is not the listing
    // Memory that runs out while a listing is read is that listing's failure.
    try {
      if (listings.walks[i]) {
        write_walk_records(*listings.walks[i], left_out, writer, page, progress, entries_written);
      } else {
        error = write_listing_file(listing, arguments[i], listings.kept[i].get(), command, writer,
                                   page, entries_written, failed_file);
      }
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
    if (!error) return false;
    if (*error != 0) {
      page.flush();  // a page written in place keeps the entries read so far
      page_output.finish();
      report_failure(failed_file.empty() ? listing.name : failed_file, *error);
      return false;
    }
  }
  return commit_page(writer, page, page_output, page_file, names.page);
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
