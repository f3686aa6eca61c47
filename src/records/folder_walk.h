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

/// Told of each folder under the walk's own that cannot be read, with the
/// reason; the walk goes on without it.
using FolderWarning = std::function<void(std::string_view path, std::string_view reason)>;

/// The records of a folder and everything under it, one at a time; its
/// folders are read ahead on helper threads (FoldersAhead), and their entries
/// sorted there by sort_entries, as `dir` sorts them.
class FolderWalk {
 public:
  /// A walk of `folder`, which the command line names as `listing`; its
  /// helpers start through `start_helper`.
  FolderWalk(std::string folder, std::string listing, FolderWarning warning,
             ThreadStarter start_helper = start_thread);

  /// Opens the walk's own folder; false, with error() set, when it cannot be read.
  bool open();

  /// Leaves `file` out of the walk wherever it is met (the page being written,
  /// and the file it replaces); before the first record.
  void leave_out(const FileIdentity& file) { left_out_.push_back(file); }

  /// The next record; nullopt after the DiscEnd. Its text is valid until the
  /// next call.
  std::optional<Record> next();

  /// What the walk has read so far, for a progress line.
  std::uint64_t folders_read() const { return folders_read_; }
  std::uint64_t files_read() const { return files_read_; }

  int error() const { return error_; }

 private:
  enum class Stage { disc, root, entries, done };

  /// Makes `folder_read_` the folder whose records come next, and warns where
  /// its reading failed part way.
  void take(ReadFolder&& folder);
  /// Takes the next folder that could be read; false when none is left.
  bool take_next_folder();
  Entry entry_record(const DirectoryEntry& entry);

  std::string folder_;
  std::string listing_;
  FolderWarning warning_;
  ThreadStarter start_helper_;
  std::string name_;
  std::optional<VolumeInformation> volume_;
  std::vector<FileIdentity> left_out_;

  Stage stage_ = Stage::disc;
  std::optional<Directory> own_directory_;  // the walk's own folder, open until it is read
  std::unique_ptr<FoldersAhead> ahead_;     // once the walk's own folder is read
  ReadFolder folder_read_;                  // the folder whose entries come next
  std::string path_text_;                   // its path in UTF-8, for its record
  std::size_t next_entry_ = 0;
  std::string name_text_;
  std::string target_text_;

  std::uint64_t folders_read_ = 0;
  std::uint64_t files_read_ = 0;
  int error_ = 0;
};

#endif  // CDLISTPAGE_RECORDS_FOLDER_WALK_H_
