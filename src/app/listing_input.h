// How a saved listing is read into the run's writer: a listing file on a disk
// by positioned reads of its parts, the classic page of a `dir` listing by
// its scan, any other listing through a temporary copy of its text.
#ifndef CDLISTPAGE_APP_LISTING_INPUT_H_
#define CDLISTPAGE_APP_LISTING_INPUT_H_

#include <cstddef>
#include <string>

#include "app/command_line.h"
#include "app/file_name.h"
#include "app/record_writer.h"
#include "output/page_stream.h"
#include "platform/platform.h"

/// A saved listing of the run: its file, opened, the name that error lines
/// give it, and the name that its records give it.
struct SavedListing {
  File& file;
  const FileName& name;
  const std::string& argument;
};

/// The entries of a saved listing, as lines of the classic page or as records
/// through the writer, their count in `entries`; 0, or the errno value of what
/// failed in reading the listing, with the file that failed in `failed_file`
/// where it is not the listing (its temporary copy).
int write_saved_listing(const SavedListing& listing, const CommandLine& command,
                        RecordWriter& writer, PageStream& page, std::size_t& entries,
                        std::string& failed_file);

#endif  // CDLISTPAGE_APP_LISTING_INPUT_H_
