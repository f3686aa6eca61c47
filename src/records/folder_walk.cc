#include "records/folder_walk.h"

#include <algorithm>
#include <utility>

#include "text/utf8_text.h"

namespace {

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

bool is_separator(char c) {
  return c == PATH_SEPARATOR || c == '/';
}

/// The last name of the full path `path`; the path itself, less a separator
/// at its end, for a root (`/`, `D:\`) that has none.
std::string own_name(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && is_separator(path[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !is_separator(path[start - 1])) --start;
  if (start == end) return end > 0 ? path.substr(0, end) : path;
  return path.substr(start, end - start);
}

/// The path of the entry `name` in the folder `folder`.
std::string path_in(const std::string& folder, const std::string& name) {
  if (!folder.empty() && is_separator(folder.back())) return folder + name;
  return folder + PATH_SEPARATOR + name;
}

/// The bytes of a name or path as UTF-8 text: each invalid sequence becomes U+FFFD.
std::string utf8_text(std::string_view bytes) {
  std::string text;
  append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, bytes, text);
  return text;
}

/// True when `a` and `b` are known to be one file. An index of 0 tells no
/// file: what a system gives where it keeps no file numbers (a network share,
/// some CD file systems on Windows).
bool is_same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.index != 0 && a == b;
}

EntryType entry_type(DirectoryEntryKind kind) {
  switch (kind) {
    case DirectoryEntryKind::folder:
      return EntryType::folder;
    case DirectoryEntryKind::link:
      return EntryType::link;
    default:
      return EntryType::file;
  }
}

}  // namespace

FolderWalk::FolderWalk(std::string folder, std::string listing, FolderWarning warning)
    : folder_(std::move(folder)), listing_(std::move(listing)), warning_(std::move(warning)) {}

bool FolderWalk::open() {
  path_ = full_folder_path(folder_);
  if (!directory_.open(path_)) {
    error_ = directory_.error();
    return false;
  }
  identity_ = directory_.identity().value_or(FileIdentity{0, 0});
  volume_ = volume_of(path_);
  name_ = utf8_text(volume_ && !volume_->label.empty() ? volume_->label : own_name(path_));
  return true;
}

std::optional<Record> FolderWalk::next() {
  switch (stage_) {
    case Stage::disc:
      stage_ = Stage::root;
      return Disc{listing_, name_, volume_ ? std::string_view(volume_->label) : "",
                  volume_ ? std::string_view(volume_->serial) : "", true};
    case Stage::root:
      read_entries();
      stage_ = Stage::entries;
      return Folder{path_text_};
    case Stage::entries:
      while (next_entry_ < sorted_.size()) {
        const DirectoryEntry& entry = *sorted_[next_entry_++];
        if (!is_left_out(entry)) return entry_record(entry);
      }
      hold_subfolders();
      if (read_next_folder()) return Folder{path_text_};
      stage_ = Stage::done;
      return DiscEnd{};
    default:
      return std::nullopt;
  }
}

void FolderWalk::read_entries() {
  ++folders_read_;
  path_text_ = utf8_text(path_);
  entry_count_ = 0;
  for (;;) {
    if (entry_count_ == entries_.size()) entries_.emplace_back();
    if (!directory_.read(entries_[entry_count_])) break;
    if (entries_[entry_count_].kind == DirectoryEntryKind::file) ++files_read_;
    ++entry_count_;
  }
  if (directory_.error() != 0) warning_(path_text_, error_text(directory_.error()));
  sorted_.clear();
  for (std::size_t i = 0; i < entry_count_; ++i) sorted_.push_back(&entries_[i]);
  std::sort(sorted_.begin(), sorted_.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
    return comes_before(a->name, b->name);
  });
  next_entry_ = 0;
}

bool FolderWalk::read_next_folder() {
  while (!pending_.empty()) {
    PendingFolders& top = pending_.back();
    if (top.next == top.subfolders.size()) {
      pending_.pop_back();
      continue;
    }
    const Subfolder& subfolder = top.subfolders[top.next++];
    path_ = path_in(top.path, subfolder.name);
    if (is_above(subfolder.identity)) {
      warning_(utf8_text(path_), "leads back to a folder above it; not read again");
      continue;
    }
    if (directory_.open(path_)) {
      identity_ = subfolder.identity;
      read_entries();
      return true;
    }
    warning_(utf8_text(path_), error_text(directory_.error()));
  }
  return false;
}

void FolderWalk::hold_subfolders() {
  PendingFolders pending{path_, identity_, {}};
  for (const DirectoryEntry* entry : sorted_) {
    if (entry->kind == DirectoryEntryKind::folder && !is_left_out(*entry)) {
      pending.subfolders.push_back({entry->name, entry->identity});
    }
  }
  if (!pending.subfolders.empty()) pending_.push_back(std::move(pending));
}

bool FolderWalk::is_above(const FileIdentity& folder) const {
  return std::any_of(pending_.begin(), pending_.end(), [&](const PendingFolders& above) {
    return is_same_file(above.identity, folder);
  });
}

bool FolderWalk::is_left_out(const DirectoryEntry& entry) const {
  return std::any_of(left_out_.begin(), left_out_.end(),
                     [&](const FileIdentity& file) { return is_same_file(file, entry.identity); });
}

Entry FolderWalk::entry_record(const DirectoryEntry& entry) {
  name_text_.clear();
  append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, entry.name, name_text_);
  target_text_.clear();
  append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, entry.target, target_text_);
  Entry record;
  record.name = name_text_;
  record.type = entry_type(entry.kind);
  if (entry.kind == DirectoryEntryKind::file) record.size = entry.size;
  if (entry.modified) record.modified = Timestamp{*entry.modified};
  record.target = target_text_;
  return record;
}
