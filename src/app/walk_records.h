// The records of a folder read directly, through the run's writer.
#ifndef CDLISTPAGE_APP_WALK_RECORDS_H_
#define CDLISTPAGE_APP_WALK_RECORDS_H_

#include <cstddef>
#include <vector>

#include "app/record_writer.h"
#include "app/walk_progress.h"
#include "output/page_stream.h"
#include "platform/platform.h"
#include "records/folder_walk.h"

/// The records of the folder that `walk` reads, through the writer, with the
/// files of the page left out, their entries added to `entries`; the progress
/// line meanwhile.
void write_walk_records(FolderWalk& walk, const std::vector<FileIdentity>& left_out,
                        RecordWriter& writer, PageStream& page, WalkProgress& progress,
                        std::size_t& entries);

#endif  // CDLISTPAGE_APP_WALK_RECORDS_H_
