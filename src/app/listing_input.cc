#include "app/listing_input.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/report.h"
#include "listing/listing_encoding.h"
#include "listing/listing_kind.h"
#include "listing/listing_scanner.h"
#include "listing/listing_source.h"
#include "listing/listing_spool.h"
#include "listing/listing_text.h"
#include "listing/utf16_listing_text.h"
#include "pipeline/classic_parts.h"
#include "pipeline/record_pipeline.h"
#include "platform/background_io.h"
#include "platform/in_order.h"
#include "records/listing_records.h"

namespace {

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

/// The classic page of a `dir` listing of `size` bytes of text, which `read`
/// reads, scanned in its parts; 0, or the errno value of a read that failed.
int write_classic_parts_of(const PositionedRead& read, std::uint64_t size, const FileName& name,
                           PageStream& page, const ClassicNames& names, std::size_t& entries) {
  ClassicScan scan;
  write_classic_parts(read, size, page, names, ClassicParts(), scan);
  entries = scan.entries;
  report_scan_warnings(name, scan);
  return scan.failed ? scan.error : 0;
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
ListingRecordOptions record_options(const SavedListing& listing, const CommandLine& command,
                                    const CodePage& code_page, ListingKind kind) {
  ListingRecordOptions options;
  options.listing = listing.argument;
  options.disc_name = disc_name(listing.name);
  options.code_page = code_page;
  options.kind = kind;
  if (kind != ListingKind::dir) {
    options.listed_at = listed_at(listing.file, listing.name);
    options.dot_entries = command.format == OutputFormat::classic;
  }
  if (command.date_order_name) {
    options.date_order = command.day_first ? DateOrder::day_first : DateOrder::month_first;
  }
  const FileName& name = listing.name;
  options.warn = [&name](std::string_view warning) { report_warning(name.name, warning); };
  return options;
}

/// The records of a listing of `size` bytes of text, which `read` reads,
/// through the writer (the classic page of a `dir` listing comes from its
/// scan instead); 0, or the errno value of a read that failed.
int write_listing_records(PositionedRead read, std::size_t size, ListingRecordOptions options,
                          RecordWriter& writer, PageStream& page, std::size_t& entries) {
  // Of the entries, what the writer takes is all that is read.
  options.entry_fields =
      std::visit([](const auto& out) { return std::decay_t<decltype(out)>::ENTRY_FIELDS; }, writer);
  ListingRecords records(std::move(read), size, std::move(options));
  if (!records.failed()) {
    std::visit([&](auto& out) { write_listing_parts(records, out, page); }, writer);
  }
  entries = records.entries_found();
  return records.failed() ? records.error() : 0;
}

/// Nullopt, with the listing file to be read as a stream from `from`; or the
/// errno value where it cannot be read from there.
std::optional<int> read_as_stream_from(File& listing_file, std::uint64_t from) {
  if (!listing_file.seek_to(from)) return listing_file.error();
  return std::nullopt;
}

/// The first bytes of a listing file from `from`, for its encoding and its
/// kind; nullopt, with the errno value in `error`, where reading them failed.
std::optional<std::string> first_bytes_from(File& listing_file, std::uint64_t from, int& error) {
  std::string bytes(KIND_HEAD_SIZE, '\0');
  const std::ptrdiff_t size = listing_file.read_at(bytes.data(), bytes.size(), from, error);
  if (size < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

/// The classic page of a `dir` listing file on a disk in UTF-16, of `size`
/// bytes from `from` on, its first bytes `head`: its text decoded in parts
/// and scanned in its parts, as an 8-bit listing file's is. Nullopt, with
/// nothing written and the file to be read from where it was, where it is of
/// another kind; else the errno value of a read that failed, or 0.
std::optional<int> write_utf16_classic_parts(const SavedListing& listing,
                                             const CommandLine& command, ListingEncoding encoding,
                                             std::string_view head, std::uint64_t from,
                                             std::uint64_t size, PageStream& page,
                                             std::size_t& entries) {
  File& listing_file = listing.file;
  const std::uint64_t text_from = from + byte_order_mark_size(encoding, head);
  Utf16ListingText text(
      [&listing_file, text_from](char* buffer, std::size_t count, std::uint64_t at, int& failure) {
        return listing_file.read_at(buffer, count, text_from + at, failure);
      },
      size - text_from, encoding == ListingEncoding::utf16_big_endian, text_from);
  int error = 0;
  if (!text.survey(error)) return error;
  std::string start(KIND_HEAD_SIZE, '\0');
  const std::ptrdiff_t start_size = text.read_at(start.data(), start.size(), 0, error);
  if (start_size < 0) return error;
  start.resize(static_cast<std::size_t>(start_size));
  if (kind_for(command.listing_choice, start) != ListingKind::dir) {
    return read_as_stream_from(listing_file, from);
  }
  return write_classic_parts_of(
      [&text](char* buffer, std::size_t count, std::uint64_t at, int& failure) {
        return text.read_at(buffer, count, at, failure);
      },
      text.size(), listing.name, page, classic_names(command, encoding, start), entries);
}

/// The records of a listing file on a disk in 8-bit or UTF-8 text, read by
/// positioned reads of its parts, as they are read at once; the classic page
/// of a `dir` listing scanned in its parts, in UTF-16 too. Nullopt, with nothing written and
/// the file to be read from where it was, where it is no such file, or where
/// that classic page is to be scanned as the listing is read, with
/// `utf16_file` set for a listing file on a disk in UTF-16; else the errno
/// value of a read that failed, or 0.
std::optional<int> write_positioned_listing_records(const SavedListing& listing,
                                                    const CommandLine& command,
                                                    RecordWriter& writer, PageStream& page,
                                                    std::size_t& entries, bool& utf16_file) {
  File& listing_file = listing.file;
  const std::optional<std::uint64_t> from = listing_file.read_position();
  const std::uint64_t size = listing_file.disk_size();
  if (!from || *from >= size || size - *from > SIZE_MAX / 2) return std::nullopt;
  int error = 0;
  const std::optional<std::string> first_bytes = first_bytes_from(listing_file, *from, error);
  if (!first_bytes) return error;
  const std::string_view start = *first_bytes;
  const std::string_view head = start.substr(0, ENCODING_HEAD_SIZE);
  const ListingEncoding encoding = encoding_of(head);
  if (encoding != ListingEncoding::eight_bit && encoding != ListingEncoding::utf8_with_mark) {
    utf16_file = true;
    // The classic page of a UTF-16 listing is scanned in parts where an
    // 8-bit one is; its records come from a temporary copy of its text.
    if (command.format == OutputFormat::classic && helping_threads() >= 4) {
      return write_utf16_classic_parts(listing, command, encoding, head, *from, size, page,
                                       entries);
    }
    return read_as_stream_from(listing_file, *from);
  }
  const ListingKind kind =
      kind_for(command.listing_choice, start.substr(byte_order_mark_size(encoding, head)));
  const bool scanned = kind == ListingKind::dir && command.format == OutputFormat::classic;
  // The classic page of a `dir` listing with a byte-order mark is scanned as
  // it is read, and so is any on fewer than four processors: the scan there,
  // with the listing read ahead and the page written behind on threads of
  // their own, is as quick as the parts or quicker.
  if (scanned && (encoding != ListingEncoding::eight_bit || helping_threads() < 4)) {
    return read_as_stream_from(listing_file, *from);
  }
  const std::uint64_t text_from = *from + byte_order_mark_size(encoding, head);
  PositionedRead read = [&listing_file, text_from](char* buffer, std::size_t count,
                                                   std::uint64_t at, int& failure) {
    return listing_file.read_at(buffer, count, text_from + at, failure);
  };
  if (scanned) {
    return write_classic_parts_of(read, size - text_from, listing.name, page,
                                  classic_names(command, encoding, start), entries);
  }
  return write_listing_records(
      std::move(read), static_cast<std::size_t>(size - text_from),
      record_options(listing, command, names_code_page(encoding, command), kind), writer, page,
      entries);
}

/// The records of a listing that `source` reads as a stream (from a pipe or
/// a terminal, or in UTF-16), of `kind`, its names in `code_page`: read
/// through once into a temporary file, whose parts are then read as a listing
/// file's are. 0, or the errno value of what failed, with the temporary
/// file's name in `failed_file` where that is what failed.
int write_spooled_records(const ListingSource& source, const SavedListing& listing,
                          const CommandLine& command, const CodePage& code_page, ListingKind kind,
                          RecordWriter& writer, PageStream& page, std::size_t& entries,
                          std::string& failed_file) {
  ListingSpool spool;
  switch (spool.copy(source, ListingReader::DEFAULT_CHUNK_SIZE)) {
    case ListingRead::failed:
      return listing.file.error();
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
  const int error = write_listing_records(
      [&spool](char* buffer, std::size_t count, std::uint64_t at, int& failure) {
        return spool.read_at(buffer, count, at, failure);
      },
      static_cast<std::size_t>(spool.size()), record_options(listing, command, code_page, kind),
      writer, page, entries);
  if (error != 0) failed_file = spool.name();
  return error;
}

}  // namespace

int write_saved_listing(const SavedListing& listing, const CommandLine& command,
                        RecordWriter& writer, PageStream& page, std::size_t& entries,
                        std::string& failed_file) {
  bool utf16_file = false;
  if (const std::optional<int> error =
          write_positioned_listing_records(listing, command, writer, page, entries, utf16_file)) {
    return *error;
  }
  // A UTF-16 listing file is decoded on the thread that reads it ahead, into
  // the chunks that are read; any other listing as its chunks are read.
  File& listing_file = listing.file;
  DecodedListing file_text([&listing_file](char* buffer, std::size_t size, char*,
                                           const ChunkPreparer&) -> std::ptrdiff_t {
    return buffer == nullptr ? 0 : listing_file.read(buffer, size);
  });
  // Its first bytes, for its encoding, are read on this thread.
  const ListingEncoding file_encoding =
      utf16_file ? file_text.encoding() : ListingEncoding::eight_bit;
  const ChunkPreparer no_preparing = [](char*, std::size_t) {};
  ReadAhead listing_input(listing_file,
                          utf16_file ? ReadAhead::FileRead([&](char* buffer, std::size_t size) {
                            return file_text.read(buffer, size, nullptr, no_preparing);
                          })
                                     : nullptr);
  DecodedListing listing_text(
      [&](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return listing_input.read(buffer, size, next, prepare);
      });
  // Its first bytes are read first, for its kind.
  ListingHead listing_head(
      [&](char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
        return utf16_file ? listing_input.read(buffer, size, next, prepare)
                          : listing_text.read(buffer, size, next, prepare);
      },
      KIND_HEAD_SIZE);
  const ListingEncoding encoding = utf16_file ? file_encoding : listing_text.encoding();
  const ListingSource source = [&](char* buffer, std::size_t size, char* next,
                                   const ChunkPreparer& prepare) {
    return listing_head.read(buffer, size, next, prepare);
  };
  const CodePage code_page = names_code_page(encoding, command);
  const ListingKind kind = kind_for(command.listing_choice, listing_head.head());
  if (command.format == OutputFormat::classic && kind == ListingKind::dir) {
    const ClassicNames names = classic_names(command, encoding, listing_head.head());
    return write_classic_entries(source, listing.name, page, names, entries) ? 0
                                                                             : listing.file.error();
  }
  return write_spooled_records(source, listing, command, code_page, kind, writer, page, entries,
                               failed_file);
}
