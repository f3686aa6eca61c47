// The folders of a walk read ahead on helper threads, each one's entries read,
// stat'ed and sorted there, and handed to the walk in the order of `dir /s`:
// a folder, then each of its subfolders with everything under it before the
// next.
//
// A folder's place in that order is its key: the places of its subfolders
// from the walk's own folder down to it, so that a folder comes after the
// ones above it and before the next of theirs. The helpers read the waiting
// folder that comes first; only a bounded number of folders (and of their
// entries) are held read ahead of the walk. The folder the walk needs next,
// where no helper has it yet, the walk reads itself; while a helper reads it,
// the walk reads the next waiting one rather than wait.
#ifndef CDLISTPAGE_RECORDS_FOLDERS_AHEAD_H_
#define CDLISTPAGE_RECORDS_FOLDERS_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory.h"
#include "platform/in_order.h"
#include "platform/platform.h"

/// One folder of a walk as it was read: its entries in the walk's order, or
/// why it was not read.
struct ReadFolder {
  std::string path;  // as the system takes it
  FileIdentity identity{};
  std::vector<DirectoryEntry> entries;  // sorted: see sort_entries
  int open_error = 0;                   // it could not be opened: not read
  int read_error = 0;                   // reading it failed after `entries`
  bool leads_back = false;              // it is one of the folders it is in: not read again
};

/// Sorts a folder's entries as `dir` does, by name ignoring case, ordinal:
/// the bytes of the names' UTF-8 compared with the ASCII letters taken as
/// upper case (so `_` comes after letters, as on Windows); names that differ
/// in case alone, which only POSIX allows, follow the order of their bytes.
/// Beyond ASCII, case counts: `É` and `é` are two names apart, on every
/// system alike.
void sort_entries(std::vector<DirectoryEntry>& entries);

/// Reads the entries of the open `directory` into `folder`, sorted. Where
/// the folder holds many, `go_on_with_many` is asked once, with some read,
/// whether to read the rest; where it says no, `folder` is left unsorted.
void read_open_folder(Directory& directory, ReadFolder& folder,
                      const std::function<bool()>& go_on_with_many = nullptr);

/// The folders of a walk, read ahead on helper threads and taken in order.
class FoldersAhead {
 public:
  /// Folders whose identity is one of `left_out` are never read.
  explicit FoldersAhead(std::vector<FileIdentity> left_out,
                        ThreadStarter start_helper = start_thread);
  FoldersAhead(const FoldersAhead&) = delete;
  FoldersAhead& operator=(const FoldersAhead&) = delete;
  /// Stops the helpers once the folders they are reading are read.
  ~FoldersAhead();

  /// Begins with the walk's own folder, read; its subfolders are the first to
  /// be read, and the helpers start with them.
  void begin(const ReadFolder& own);

  /// The next folder in the walk's order, read; nullopt when none is left.
  /// What a folder's reading threw is thrown here, in its turn.
  std::optional<ReadFolder> next();

  /// True when `identity` is one of the files left out of the walk.
  bool is_left_out(const FileIdentity& identity) const;

 private:
  using FolderKey = std::vector<std::size_t>;
  enum class Stage { waiting, reading, read };

  /// A folder known to the walk and not yet taken.
  struct Pending {
    Stage stage = Stage::waiting;
    ReadFolder folder;
    std::shared_ptr<const std::vector<FileIdentity>> above;  // the folders it is in
    std::exception_ptr failure;                              // what its reading threw
  };
  using PendingFolders = std::map<FolderKey, Pending>;
  struct ComesFirst {
    bool operator()(PendingFolders::iterator a, PendingFolders::iterator b) const {
      return a->first < b->first;
    }
  };

  /// What a helper does: reads the first waiting folder while there is room.
  void help();
  /// Reads `pending`, taken from the waiting ones, and adds its subfolders;
  /// with the lock held on entry and on return, not while it reads.
  /// `go_on_with_many` as for read_open_folder.
  void read(PendingFolders::iterator pending, std::unique_lock<std::mutex>& lock,
            const std::function<bool()>& go_on_with_many);
  /// What a helper does with a big folder ahead of the walk: waits until the
  /// walk's turn comes to it; false when the walk stops first.
  bool wait_for_turn(PendingFolders::iterator pending);
  /// Adds the subfolders of the folder `key`, just read, to the waiting ones;
  /// `above` are the folders it is in.
  void add_subfolders(const FolderKey& key, const ReadFolder& read,
                      const std::vector<FileIdentity>& above);
  bool has_room() const;

  const std::vector<FileIdentity> left_out_;
  const ThreadStarter start_helper_;
  const std::size_t most_held_;  // folders reading or read, not yet taken

  std::mutex mutex_;
  std::condition_variable work_waiting_;  // a folder waits and there is room for it
  std::condition_variable folder_read_;
  std::condition_variable turn_come_;  // the first folder has changed
  PendingFolders pending_;             // every folder known and not yet taken, in order
  std::set<PendingFolders::iterator, ComesFirst> waiting_;  // those no thread reads yet
  std::size_t held_ = 0;                                    // reading or read, not yet taken
  std::size_t held_entries_ = 0;                            // of the folders read, not yet taken
  std::size_t idle_ = 0;    // helpers waiting for a folder to read, or for room
  std::size_t paused_ = 0;  // helpers waiting for the turn of their big folder
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

#endif  // CDLISTPAGE_RECORDS_FOLDERS_AHEAD_H_
