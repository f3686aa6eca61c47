/*
 * Turns a directory tree into batches of records, parent folders before what lies under them.
 * After open() succeeds, the first next_batch reads the walk's own folder and hands it to
 * FoldersAhead, which supplies the later folders one by one. Each batch carries entries plus marks
 * that say where a folder begins or a warning is due. The caller then passes the marks to take()
 * and the batch to take_end(), and only there are warnings told and the counters moved.
 */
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
  // For `/data/music/`, end stops at 11 and start at 6, giving `music`. For `/` both reach 0, and
  // the path is returned whole so that the name is not empty.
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

// Must succeed before disc() or next_batch() is called: it sets the name and volume, and leaves
// the directory open for the first batch to read.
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

Disc FolderWalk::disc() const {
  return Disc{listing_, name_, volume_ ? std::string_view(volume_->label) : "",
              volume_ ? std::string_view(volume_->serial) : "", true};
}

bool FolderWalk::next_batch(RecordBatch& batch) {
  batch.clear();
  switch (stage_) {
    case Stage::root: {
      ReadFolder own;
      own.path = folder_read_.path;
      own.identity = folder_read_.identity;
      read_open_folder(*own_directory_, own);
      own_directory_.reset();
      // The left-out files move into the helper object here, so a leave_out() after the first
      // batch would have no effect.
      ahead_ = std::make_unique<FoldersAhead>(std::move(left_out_), start_helper_);
      // Has to come before begin_folder, which moves `own` away.
      ahead_->begin(own);
      begin_folder(std::move(own), batch);
      stage_ = Stage::entries;
      break;
    }
    case Stage::entries:
      // A folder with more entries than one batch holds goes on here without a new folder mark, so
      // the batch names its folder itself. With 2500 entries the batches hold 1024, 1024 and 452.
      if (next_entry_ < folder_read_.entries.size()) {
        batch.folder = batch.text.keep(path_text_);
      } else if (!begin_next_folder(batch)) {
        stage_ = Stage::done;
        ahead_.reset();
        return !batch.marks.empty();  // the warnings of the last folders
      }
      break;
    default:
      return false;
  }
  // Left-out entries are passed over without counting towards the limit, so a batch can be short
  // or even empty while the walk goes on.
  while (next_entry_ < folder_read_.entries.size() && batch.entries.size() < BATCH_ENTRIES) {
    const DirectoryEntry& entry = folder_read_.entries[next_entry_++];
    if (!ahead_->is_left_out(entry.identity)) batch.entries.push_back(entry_record(entry, batch));
  }
  return true;
}

std::optional<Folder> FolderWalk::take(const BatchMark& mark) {
  if (mark.kind == BatchMark::Kind::warning) warning_(mark.text, mark.reason);
  if (mark.kind != BatchMark::Kind::folder) return std::nullopt;
  ++folders_read_;
  return Folder{mark.text};
}

void FolderWalk::take_end(const RecordBatch& batch) {
  files_read_ += static_cast<std::uint64_t>(
      std::count_if(batch.entries.begin(), batch.entries.end(),
                    [](const Entry& entry) { return entry.type == EntryType::file; }));
}

void FolderWalk::begin_folder(ReadFolder&& folder, RecordBatch& batch) {
  folder_read_ = std::move(folder);
  next_entry_ = 0;
  path_text_ = utf8_text(folder_read_.path);
  const std::string_view path = batch.text.keep(path_text_);
  // Marked ahead of the folder's beginning; the entries that were read before the failure are
  // still listed.
  if (folder_read_.read_error != 0) mark_warning(path, error_text(folder_read_.read_error), batch);
  BatchMark begins;
  begins.kind = BatchMark::Kind::folder;
  begins.at = batch.entries.size();
  begins.text = path;
  batch.marks.push_back(begins);
}

bool FolderWalk::begin_next_folder(RecordBatch& batch) {
  while (std::optional<ReadFolder> folder = ahead_->next()) {
    if (folder->leads_back) {
      mark_warning(utf8_text(folder->path), "leads back to a folder above it; not read again",
                   batch);
    } else if (folder->open_error != 0) {
      mark_warning(utf8_text(folder->path), error_text(folder->open_error), batch);
    } else {
      begin_folder(std::move(*folder), batch);
      return true;
    }
  }
  return false;
}

void FolderWalk::mark_warning(std::string_view path, std::string_view reason, RecordBatch& batch) {
  BatchMark warning;
  warning.kind = BatchMark::Kind::warning;
  warning.at = batch.entries.size();
  // The text is kept in the batch because callers pass temporaries that are gone before take()
  // sees the mark.
  warning.text = batch.text.keep(path);
  warning.reason = batch.text.keep(reason);
  batch.marks.push_back(warning);
}

Entry FolderWalk::entry_record(const DirectoryEntry& entry, RecordBatch& batch) {
  Entry record;
  text_.clear();
  append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, entry.name, text_);
  // Kept before the target is decoded, since both use the same buffer.
  record.name = batch.text.keep(text_);
  if (!entry.target.empty()) {
    text_.clear();
    append_decoded(CodePage{CodePage::Kind::utf8, nullptr}, entry.target, text_);
    record.target = batch.text.keep(text_);
  }
  record.type = entry_type(entry.kind);
  // Folders and links get no size.
  if (entry.kind == DirectoryEntryKind::file) record.size = entry.size;
  if (entry.modified) record.modified = Timestamp{*entry.modified};
  return record;
}
