#include "records/folders_ahead.h"

#include <algorithm>
#include <utility>

namespace {

/// The most entries held in the folders read ahead of the walk: a helper
/// starts no folder while those read hold as many.
constexpr std::size_t MOST_HELD_ENTRIES = std::size_t{1} << 13;

/// The entries of a folder that a helper reads ahead of the walk: it reads
/// the rest of a bigger one only once the walk's turn has come to it.
constexpr std::size_t ENTRIES_AHEAD = std::size_t{1} << 10;

unsigned char upper_case(char c) {
  return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

/// True when the name `a` comes before `b` in a folder's entries.
bool comes_before(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char ca = upper_case(a[i]);
    const unsigned char cb = upper_case(b[i]);
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

/// The path of the entry `name` in the folder `folder`.
std::string path_in(const std::string& folder, const std::string& name) {
  if (!folder.empty() && is_path_separator(folder.back())) return folder + name;
  return folder + PATH_SEPARATOR + name;
}

/// True when `a` and `b` are known to be one file. An index of 0 tells no
/// file: what a system gives where it keeps no file numbers (a network share,
/// some CD file systems on Windows).
bool is_same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.index != 0 && a == b;
}

bool is_one_of(const std::vector<FileIdentity>& files, const FileIdentity& file) {
  return std::any_of(files.begin(), files.end(),
                     [&](const FileIdentity& one) { return is_same_file(one, file); });
}

}  // namespace

void sort_entries(std::vector<DirectoryEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return comes_before(a.name, b.name);
  });
}

void read_open_folder(Directory& directory, ReadFolder& folder,
                      const std::function<bool()>& go_on_with_many) {
  DirectoryEntry entry;
  while (directory.read(entry)) {
    folder.entries.push_back(std::move(entry));
    if (folder.entries.size() == ENTRIES_AHEAD && go_on_with_many && !go_on_with_many()) return;
  }
  folder.read_error = directory.error();
  sort_entries(folder.entries);
}

FoldersAhead::FoldersAhead(std::vector<FileIdentity> left_out, ThreadStarter start_helper)
    : left_out_(std::move(left_out)),
      start_helper_(std::move(start_helper)),
      most_held_(4 * helping_threads()) {}

FoldersAhead::~FoldersAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_waiting_.notify_all();
  turn_come_.notify_all();
  for (std::thread& helper : helpers_) {
    if (helper.joinable()) helper.join();
  }
}

bool FoldersAhead::is_left_out(const FileIdentity& identity) const {
  return is_one_of(left_out_, identity);
}

void FoldersAhead::begin(const ReadFolder& own) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    add_subfolders({}, own, {});
    if (waiting_.empty()) return;
  }
  // The walk's own thread reads too: one helper fewer than processors.
  for (std::size_t i = 1; i < helping_threads(); ++i) {
    std::thread helper = start_helper_([this] { help(); });
    if (!helper.joinable()) break;
    helpers_.push_back(std::move(helper));
  }
}

std::optional<ReadFolder> FoldersAhead::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (pending_.empty()) return std::nullopt;
  const PendingFolders::iterator first = pending_.begin();
  // While a helper reads the first folder, the walk's thread reads the next
  // waiting one rather than wait: with few helpers, the two read side by side.
  for (Stage stage; (stage = first->second.stage) != Stage::read;) {
    if (stage == Stage::waiting) {
      waiting_.erase(first);
      read(first, lock, nullptr);
    } else if (!waiting_.empty() && has_room()) {
      const PendingFolders::iterator ahead = *waiting_.begin();
      waiting_.erase(waiting_.begin());
      read(ahead, lock, nullptr);
    } else {
      folder_read_.wait(lock);
    }
  }
  Pending taken = std::move(first->second);
  pending_.erase(first);
  --held_;
  held_entries_ -= taken.folder.entries.size();
  // A sleeping helper is woken once a quarter of the room is free, not for
  // each folder taken: a helper awake reads while there is room.
  const bool wake_helper = idle_ != 0 && 4 * held_ <= 3 * most_held_;
  const bool any_paused = paused_ != 0;
  lock.unlock();
  if (wake_helper) work_waiting_.notify_one();
  if (any_paused) turn_come_.notify_all();
  if (taken.failure) std::rethrow_exception(taken.failure);
  return std::move(taken.folder);
}

void FoldersAhead::help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_waiting_.wait(lock, [&] { return stopping_ || (!waiting_.empty() && has_room()); });
    --idle_;
    if (stopping_) return;
    const PendingFolders::iterator first = *waiting_.begin();
    waiting_.erase(waiting_.begin());
    read(first, lock, [&] { return wait_for_turn(first); });
  }
}

void FoldersAhead::read(PendingFolders::iterator pending, std::unique_lock<std::mutex>& lock,
                        const std::function<bool()>& go_on_with_many) {
  Pending& reading = pending->second;
  reading.stage = Stage::reading;
  ++held_;
  lock.unlock();
  // No other thread touches a folder while it is being read.
  ReadFolder& folder = reading.folder;
  try {
    if (!folder.leads_back) {
      Directory directory;
      if (directory.open(folder.path)) {
        read_open_folder(directory, folder, go_on_with_many);
      } else {
        folder.open_error = directory.error();
      }
    }
  } catch (...) {
    reading.failure = std::current_exception();
  }
  lock.lock();
  if (!reading.failure) {
    try {
      add_subfolders(pending->first, folder, *reading.above);
    } catch (...) {
      reading.failure = std::current_exception();
    }
  }
  reading.stage = Stage::read;
  held_entries_ += folder.entries.size();
  folder_read_.notify_one();
}

void FoldersAhead::add_subfolders(const FolderKey& key, const ReadFolder& read,
                                  const std::vector<FileIdentity>& above_read) {
  std::shared_ptr<std::vector<FileIdentity>> above;
  FolderKey subfolder_key = key;
  subfolder_key.push_back(0);
  std::size_t added = 0;
  for (const DirectoryEntry& entry : read.entries) {
    if (entry.kind != DirectoryEntryKind::folder || is_left_out(entry.identity)) continue;
    if (!above) {
      above = std::make_shared<std::vector<FileIdentity>>(above_read);
      above->push_back(read.identity);
    }
    Pending subfolder;
    subfolder.folder.path = path_in(read.path, entry.name);
    subfolder.folder.identity = entry.identity;
    subfolder.folder.leads_back = is_one_of(*above, entry.identity);
    subfolder.above = above;
    subfolder_key.back() = added++;
    waiting_.insert(pending_.emplace(subfolder_key, std::move(subfolder)).first);
  }
  if (idle_ != 0 && added == 1) work_waiting_.notify_one();
  if (idle_ != 0 && added > 1) work_waiting_.notify_all();
}

bool FoldersAhead::wait_for_turn(PendingFolders::iterator pending) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++paused_;
  turn_come_.wait(lock, [&] { return stopping_ || pending_.begin() == pending; });
  --paused_;
  return !stopping_;
}

bool FoldersAhead::has_room() const {
  return held_ < most_held_ && held_entries_ < MOST_HELD_ENTRIES;
}
