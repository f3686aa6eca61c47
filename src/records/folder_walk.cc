#include "records/folder_walk.h"

#include <algorithm>
#include <utility>

#include "text/utf8_text.h"

namespace {

/// The last name of the full path `path`; the path itself, less a separator
/// at its end, for a root (`/`, `D:\`) that has none.
std::string own_name(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && is_path_separator(path[end - 1])) --end;
  std::size_t start = end;
  while (start > 0 && !is_path_separator(path[start - 1])) --start;
  if (start == end) return end > 0 ? path.substr(0, end) : path;
  return path.substr(start, end - start);
}

/// The bytes of a name or path as UTF-8 text: each invalid sequence becomes U+FFFD.
std::string utf8_text(std::string_view bytes) {
  std::string text;
  append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, bytes, text);
  return text;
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

FolderWalk::FolderWalk(std::string folder, std::string listing, FolderWarning warning,
                       ThreadStarter start_helper)
    : folder_(std::move(folder)),
      listing_(std::move(listing)),
      warning_(std::move(warning)),
      start_helper_(std::move(start_helper)) {}

bool FolderWalk::open() {
  folder_read_.path = full_folder_path(folder_);
  own_directory_.emplace();
  if (!own_directory_->open(folder_read_.path)) {
    error_ = own_directory_->error();
    return false;
  }
  folder_read_.identity = own_directory_->identity().value_or(FileIdentity{0, 0});
  volume_ = volume_of(folder_read_.path);
  name_ =
      utf8_text(volume_ && !volume_->label.empty() ? volume_->label : own_name(folder_read_.path));
  return true;
}

std::optional<Record> FolderWalk::next() {
  switch (stage_) {
    case Stage::disc:
      stage_ = Stage::root;
      return Disc{listing_, name_, volume_ ? std::string_view(volume_->label) : "",
                  volume_ ? std::string_view(volume_->serial) : "", true};
    case Stage::root: {
      ReadFolder own;
      own.path = folder_read_.path;
      own.identity = folder_read_.identity;
      read_open_folder(*own_directory_, own);
      own_directory_.reset();
      ahead_ = std::make_unique<FoldersAhead>(std::move(left_out_), start_helper_);
      ahead_->begin(own);
      take(std::move(own));
      stage_ = Stage::entries;
      return Folder{path_text_};
    }
    case Stage::entries:
      while (next_entry_ < folder_read_.entries.size()) {
        const DirectoryEntry& entry = folder_read_.entries[next_entry_++];
        if (!ahead_->is_left_out(entry.identity)) return entry_record(entry);
      }
      if (take_next_folder()) return Folder{path_text_};
      stage_ = Stage::done;
      ahead_.reset();
      return DiscEnd{};
    default:
      return std::nullopt;
  }
}

void FolderWalk::take(ReadFolder&& folder) {
  folder_read_ = std::move(folder);
  next_entry_ = 0;
  ++folders_read_;
  files_read_ += static_cast<std::uint64_t>(std::count_if(
      folder_read_.entries.begin(), folder_read_.entries.end(),
      [](const DirectoryEntry& entry) { return entry.kind == DirectoryEntryKind::file; }));
  path_text_ = utf8_text(folder_read_.path);
  if (folder_read_.read_error != 0) warning_(path_text_, error_text(folder_read_.read_error));
}

bool FolderWalk::take_next_folder() {
  while (std::optional<ReadFolder> folder = ahead_->next()) {
    if (folder->leads_back) {
      warning_(utf8_text(folder->path), "leads back to a folder above it; not read again");
    } else if (folder->open_error != 0) {
      warning_(utf8_text(folder->path), error_text(folder->open_error));
    } else {
      take(std::move(*folder));
      return true;
    }
  }
  return false;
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
