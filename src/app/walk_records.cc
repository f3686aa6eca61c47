/*
 * Writes a walk's batches through whichever writer the variant holds.
 */
#include "app/walk_records.h"

#include "pipeline/record_pipeline.h"

void write_walk_records(FolderWalk& walk, const std::vector<FileIdentity>& left_out,
                        RecordWriter& writer, PageStream& page, WalkProgress& progress,
                        std::size_t& entries) {
  // Files are left out before the first batch is read, or their records could already be written.
  for (const FileIdentity& file : left_out) walk.leave_out(file);
  progress.start();
  // Added to, not set, so that one count can run over several walks.
  entries += std::visit(
      [&](auto& out) {
        return write_batches(walk, out, page, [&progress](const FolderWalk& read) {
          progress.update(read.folders_read(), read.files_read());
        });
      },
      writer);
  progress.clear();
}
