// A folder read directly as a disc: the records of it and of everything under
// it, in the order of a `dir /s` listing of it. A folder's entries come sorted
// by name (see sort_entries), then each of its subfolders in that order, each
// with its own entries and subfolders before the next.
//
// Only a bounded number of folders' entries are held at a time, with the
// names of the subfolders still to be read. Links are listed and never
// followed, so no loop of links makes the walk endless; the folder named as
// the walk's own is followed where it is a link.
#ifndef CDLISTPAGE_RECORDS_FOLDER_WALK_H_
#define CDLISTPAGE_RECORDS_FOLDER_WALK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/platform.h"
#include "records/folders_ahead.h"
#include "records/record.h"
#include "records/record_batch.h"

/// Told of each folder under the walk's own that cannot be read, with the
/// reason; the walk goes on without it.
using FolderWarning = std::function<void(std::string_view path, std::string_view reason)>;

/// The records of a folder and everything under it, in batches taken in
/// order as a listing's parts are; its folders are read ahead on helper
/// threads (FoldersAhead), and their entries sorted there by sort_entries, as
/// `dir` sorts them.
class FolderWalk {
 public:
  /// A walk of `folder`, which the command line names as `listing`; its
  /// helpers start through `start_helper`.
  FolderWalk(std::string folder, std::string listing, FolderWarning warning,
             ThreadStarter start_helper = start_thread);

  /// Opens the walk's own folder; false, with error() set, when it cannot be read.
  bool open();

  /// Leaves `file` out of the walk wherever it is met (the page being written,
  /// and the file it replaces); before the first batch.
  void leave_out(const FileIdentity& file) { left_out_.push_back(file); }

  /// The disc of the open walk, valid as long as the walk.
  Disc disc() const;

  /// Reads the walk's next records into `batch`: a folder's entries, or up
  /// to BATCH_ENTRIES of them, marked where the folder begins, after the
  /// warnings of the folders before it that could not be read; false when
  /// none are left. Their text lives in the batch.
  bool next_batch(RecordBatch& batch);

  /// Takes one of a batch's marks, each in turn, in order: a warning is
  /// told. Yields the folder that the mark begins, valid with its batch.
  std::optional<Folder> take(const BatchMark& mark);

  /// Takes the end of a batch, after its last mark: its files are counted.
  void take_end(const RecordBatch& batch);

  /// What the walk has taken so far, for a progress line.
  std::uint64_t folders_read() const { return folders_read_; }
  std::uint64_t files_read() const { return files_read_; }

  int error() const { return error_; }

  /// The most entries of a batch.
  static constexpr std::size_t BATCH_ENTRIES = 1024;

 private:
  enum class Stage { root, entries, done };

  /// Makes `folder` the one whose entries come next, marked in `batch` with
  /// the warning where its reading failed part way.
  void begin_folder(ReadFolder&& folder, RecordBatch& batch);
  /// Begins the next folder that could be read, marking those that could not
  /// in `batch`; false when none is left.
  bool begin_next_folder(RecordBatch& batch);
  /// Marks in `batch` a warning of the folder `path`.
  static void mark_warning(std::string_view path, std::string_view reason, RecordBatch& batch);
  Entry entry_record(const DirectoryEntry& entry, RecordBatch& batch);

  std::string folder_;
  std::string listing_;
  FolderWarning warning_;
  ThreadStarter start_helper_;
  std::string name_;
  std::optional<VolumeInformation> volume_;
  std::vector<FileIdentity> left_out_;

  Stage stage_ = Stage::root;
  std::optional<Directory> own_directory_;  // the walk's own folder, open until it is read
  std::unique_ptr<FoldersAhead> ahead_;     // once the walk's own folder is read
  ReadFolder folder_read_;                  // the folder whose entries come next
  std::string path_text_;                   // its path in UTF-8, for its records
  std::size_t next_entry_ = 0;
  std::string text_;  // a name or target decoded, before its batch keeps it

  std::uint64_t folders_read_ = 0;
  std::uint64_t files_read_ = 0;
  int error_ = 0;
};

#endif  // CDLISTPAGE_RECORDS_FOLDER_WALK_H_
