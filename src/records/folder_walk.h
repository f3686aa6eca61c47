// A folder read directly as a disc: the records of it and of everything under
// it, in the order of a `dir /s` listing of it. A folder's entries come sorted
// by name (see FolderWalk), then each of its subfolders in that order, each
// with its own entries and subfolders before the next.
//
// Only one folder's entries are held at a time, with the names of the
// subfolders still to be read on the way down. Links are listed and never
// followed, so no loop of links makes the walk endless; the folder named as
// the walk's own is followed where it is a link.
#ifndef CDLISTPAGE_RECORDS_FOLDER_WALK_H_
#define CDLISTPAGE_RECORDS_FOLDER_WALK_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/platform.h"
#include "records/record.h"

/// Told of each folder under the walk's own that cannot be read, with the
/// reason; the walk goes on without it.
using FolderWarning = std::function<void(std::string_view path, std::string_view reason)>;

/// The records of a folder and everything under it, one at a time.
///
/// Entries are sorted as `dir` sorts them, by name ignoring case, ordinal: the
/// bytes of the names' UTF-8 compared with the ASCII letters taken as upper
/// case (so `_` comes after letters, as on Windows); names that differ in case
/// alone, which only POSIX allows, follow the order of their bytes. Beyond
/// ASCII, case counts: `É` and `é` are two names apart, on every system alike.
class FolderWalk {
 public:
  /// A walk of `folder`, which the command line names as `listing`.
  FolderWalk(std::string folder, std::string listing, FolderWarning warning);

  /// Opens the walk's own folder; false, with error() set, when it cannot be read.
  bool open();

  /// Leaves `file` out of the walk wherever it is met (the page being written,
  /// and the file it replaces).
  void leave_out(const FileIdentity& file) { left_out_.push_back(file); }

  /// The next record; nullopt after the DiscEnd. Its text is valid until the
  /// next call.
  std::optional<Record> next();

  /// What the walk has read so far, for a progress line.
  std::uint64_t folders_read() const { return folders_read_; }
  std::uint64_t files_read() const { return files_read_; }

  int error() const { return error_; }

 private:
  /// A subfolder still to be read.
  struct Subfolder {
    std::string name;
    FileIdentity identity;
  };

  /// A folder whose subfolders are still to be read, below the one being read.
  struct PendingFolders {
    std::string path;
    FileIdentity identity;              // of the folder itself
    std::vector<Subfolder> subfolders;  // in the order they are read
    std::size_t next = 0;
  };

  enum class Stage { disc, root, entries, done };

  /// Reads all the entries of the open `directory_`, at `path_`, and sorts them.
  void read_entries();
  /// Opens and reads the next pending folder; false when none is left.
  bool read_next_folder();
  /// Puts the subfolders of the folder just read on top of the pending ones.
  void hold_subfolders();
  bool is_left_out(const DirectoryEntry& entry) const;
  /// True when `folder` is one of those that the folder being read is in:
  /// one reached again through a link that the system does not show as one
  /// (a POSIX link seen through Wine, a folder mounted inside itself).
  bool is_above(const FileIdentity& folder) const;
  Entry entry_record(const DirectoryEntry& entry);

  std::string folder_;
  std::string listing_;
  FolderWarning warning_;
  std::string name_;
  std::optional<VolumeInformation> volume_;
  std::vector<FileIdentity> left_out_;

  Stage stage_ = Stage::disc;
  Directory directory_;
  std::string path_;         // of the folder being read, as the system takes it
  std::string path_text_;    // the same in UTF-8, for its record
  FileIdentity identity_{};  // of the folder being read
  std::vector<DirectoryEntry> entries_;
  std::size_t entry_count_ = 0;  // of entries_, the rest kept for their room
  std::vector<const DirectoryEntry*> sorted_;
  std::size_t next_entry_ = 0;
  std::string name_text_;
  std::string target_text_;
  std::vector<PendingFolders> pending_;

  std::uint64_t folders_read_ = 0;
  std::uint64_t files_read_ = 0;
  int error_ = 0;
};

#endif  // CDLISTPAGE_RECORDS_FOLDER_WALK_H_
