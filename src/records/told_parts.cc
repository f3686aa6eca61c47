// The records of a listing of a kind that tells each entry whole on its line
// (bare names, full paths, the trees of Windows and Linux, ls -lR), read in
// the same parts as a `dir` listing: each line decoded to UTF-8 and read by
// its kind's dialect.
//
// The parts are surveyed at once; then, in order, the dialect follows each
// part's lines, cheaply, to the state that the next part begins in (a tree's
// open folders, ls's heading), and a listing of full paths adds the folders
// that each part's survey found to its set (held by the lines that name
// them, read back where a lookup needs them), before any part is read. A
// part whose last line leaves the dialect holding a line (a Linux tree's
// last entry, whose type the next line tells) reads on into the lines after
// it until that line is given; the part after begins with nothing held, and
// the last part gives what its dialect holds at the listing's end.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/dialect_line.h"
#include "listing/line_layout.h"
#include "listing/listing_text.h"
#include "platform/in_order.h"
#include "records/listing_records.h"
#include "text/utf8_text.h"

namespace {

constexpr std::string_view UNREADABLE_DATES_WARNING =
    "the listing's dates are written with month names that are not read; its entries have no "
    "modified value";

const CodePage UTF8{CodePage::Kind::utf8, nullptr};

/// True for the kinds whose names are UTF-8 where no code page is given.
bool is_linux_kind(ListingKind kind) {
  return kind == ListingKind::linux_tree || kind == ListingKind::ls;
}

/// True for the kinds whose dialect carries what the lines before tell.
bool follows_lines(ListingKind kind) {
  return kind == ListingKind::windows_tree || kind == ListingKind::linux_tree ||
         kind == ListingKind::ls;
}

std::string counted(std::uint64_t folders, std::uint64_t files) {
  return std::to_string(folders) + (folders == 1 ? " folder and " : " folders and ") +
         std::to_string(files) + (files == 1 ? " file" : " files");
}

/// True where a Linux tree's `count` fits the entries read: `folders_read`
/// folders and `others_read` other entries, `untyped` of which, of no type,
/// may be empty folders (a folder with nothing in it draws as a file does).
/// tree 2 counts the listing's own folder among its folders, tree 1 does not.
bool count_fits(const BatchMark& count, std::uint64_t folders_read, std::uint64_t others_read,
                std::uint64_t untyped) {
  for (const std::uint64_t own_folder : {0, 1}) {
    if (count.folders < own_folder) continue;
    const std::uint64_t listed = count.folders - own_folder;
    if (listed + count.files == folders_read + others_read && listed >= folders_read &&
        listed <= folders_read + untyped) {
      return true;
    }
  }
  return false;
}

/// The text of a part up to the listing's first Ctrl-Z; true where it holds one.
bool cut_at_ctrl_z(PartText& part) {
  const std::size_t ctrl_z = part.text.find('\x1a');
  if (ctrl_z == std::string_view::npos) return false;
  part.text = part.text.substr(0, ctrl_z);
  return true;
}

/// A folder that a line of a listing of full paths names, as its part's survey found it.
struct NotedFolder {
  std::string path;
  std::uint64_t hash;
  std::uint64_t line_at;
};

}  // namespace

/// What a part of the listing tells before any part is read.
struct ListingRecords::ToldSurvey {
  PartText text;              // its lines, up to the listing's end
  bool ends_listing = false;  // a Ctrl-Z ends the listing in it
  int error = 0;              // of a read of the part that failed
  /// Of a kind whose dialect follows the lines: the lines in UTF-8, each
  /// ended by a line feed, where any line is not ASCII; else the text's own.
  std::string decoded;
  std::string_view lines;
  bool in_utf8 = false;  // `lines` are UTF-8: else the listing's own bytes
  /// Those of its lines that may change what the dialect carries.
  std::vector<std::string_view> followed;
  /// Of a listing of full paths: the folders of the part's lines, each noted
  /// at a line that names it after one that names another.
  std::vector<NotedFolder> folders;
};

/// Reads one part of the listing's lines as records into a batch.
class ListingRecords::ToldPartReader {
 public:
  ToldPartReader(const ListingRecords& records, RecordBatch& batch)
      : records_(records), batch_(batch) {}

  void read(std::size_t part);

 private:
  void read_paths(const PartText& text);
  void read_on(ListingLineReader& reader, std::size_t part);
  bool follow_line_before(ListingLineReader& reader, const PartText& text);
  void take(const ListingLine& line);
  void mark(BatchMark::Kind kind, std::string_view text = {});
  std::string_view kept(std::string_view text);

  const ListingRecords& records_;
  RecordBatch& batch_;
  LineBlock read_back_;         // of the lines that the folders looked up are held by
  std::string_view part_text_;  // the part's lines, which live as long as the batch
  std::string_view folder_;     // of the entries last taken
  bool in_folder_ = false;
  bool dates_marked_ = false;  // a date in words that are not read
  std::string decoding_;
  ListingLine line_;  // what the line being read says
};

void ListingRecords::ToldPartReader::read(std::size_t index) {
  batch_.clear();
  const Part& part = records_.parts_[index];
  const std::optional<PartText> text =
      records_.told_part_text(index, batch_.bytes, batch_.read_error, batch_.ends_listing);
  if (!text) return;
  if (records_.path_dialect_) return read_paths(*text);
  ListingLineReader own = part.reader ? *part.reader : records_.told_reader();
  ListingLineReader* const reader = &own;
  if (part.unsurveyed && follows_lines(records_.kind_) && !follow_line_before(*reader, *text)) {
    return;
  }
  part_text_ = text->text;
  // A part in ASCII, as most are, is told so once, not line by line.
  const bool in_ascii = is_ascii(text->text);
  TextLines lines(text->text);
  while (const std::optional<std::string_view> line = lines.next()) {
    reader->read(in_ascii ? *line : records_.told_text(*line, decoding_), UTF8, line_);
    take(line_);
    ++batch_.lines;
  }
  if (reader->holds_line() && !batch_.ends_listing) read_on(*reader, index + 1);
  if (index + 1 == records_.parts_.size() || batch_.ends_listing) {
    for (std::optional<ListingLine> held;
         (held = reader->finish()) && held->kind != LineKind::other;) {
      take(*held);
    }
  }
}

/// Reads a part of a listing of full paths through the one dialect that the
/// survey told the listing's folders.
void ListingRecords::ToldPartReader::read_paths(const PartText& text) {
  part_text_ = text.text;
  const FolderSet::FolderOfLine read_back = [this](std::uint64_t line_at, std::string& folder) {
    return records_.folder_of_line(line_at, folder, read_back_);
  };
  const PathDialect::IsFolder is_folder = [&](std::string_view path) {
    return records_.path_folders_->contains(path, read_back);
  };
  TextLines lines(text.text);
  while (const std::optional<std::string_view> line = lines.next()) {
    ListingLine read;
    records_.path_dialect_->read_path(records_.told_text(*line, decoding_), is_folder, read);
    take(read);
    ++batch_.lines;
  }
  if (const int error = records_.folder_error_) batch_.read_error = error;
}

/// Follows the line that ends where the part's lines, `text`, begin: what a
/// part that was not surveyed needs of the lines before it. False where
/// reading it failed.
bool ListingRecords::ToldPartReader::follow_line_before(ListingLineReader& reader,
                                                        const PartText& text) {
  if (text.begin == 0) return true;
  std::string buffer;
  const std::optional<std::string_view> line =
      read_line_before(records_.bytes_, text.begin, buffer, batch_.read_error);
  if (!line) return false;
  reader.pass_over(records_.told_text(*line, decoding_));
  return true;
}

/// Reads the lines from part `from` on up to the first that gives a line,
/// which is the one the reader holds, or to the listing's end, which gives it.
void ListingRecords::ToldPartReader::read_on(ListingLineReader& reader, std::size_t from) {
  std::string buffer;
  for (std::size_t part = from; part < records_.parts_.size(); ++part) {
    bool ends_listing = false;
    const std::optional<PartText> text =
        records_.told_part_text(part, buffer, batch_.read_error, ends_listing);
    if (!text) return;
    TextLines lines(text->text);
    while (const std::optional<std::string_view> line = lines.next()) {
      reader.read(records_.told_text(*line, decoding_), UTF8, line_);
      if (line_.kind != LineKind::other) return take(line_);
    }
    if (ends_listing) break;
  }
  if (const std::optional<ListingLine> held = reader.finish()) take(*held);
}

/// The text as it is where it lies in the part's lines, else kept in the batch.
std::string_view ListingRecords::ToldPartReader::kept(std::string_view text) {
  if (text.empty()) return {};
  if (text.data() >= part_text_.data() &&
      text.data() + text.size() <= part_text_.data() + part_text_.size()) {
    return text;
  }
  return batch_.text.keep(text);
}

void ListingRecords::ToldPartReader::mark(BatchMark::Kind kind, std::string_view text) {
  BatchMark mark{kind, batch_.entries.size(), text};
  mark.files_read = batch_.files_read;
  mark.folders_read = batch_.folders_read;
  mark.untyped_read = batch_.untyped_read;
  batch_.marks.push_back(mark);
}

/// Takes what a line tells: an entry, after the Folder ahead of it where the
/// entries' folder changes, or a tree's count.
void ListingRecords::ToldPartReader::take(const ListingLine& line) {
  if (line.kind == LineKind::count) {
    mark(BatchMark::Kind::count);
    batch_.marks.back().files = line.files;
    batch_.marks.back().folders = line.folders;
    return;
  }
  if (line.kind != LineKind::entry || line.name.empty()) return;
  ++batch_.entry_lines;
  const bool dot = line.name == "." || line.name == "..";
  if (dot && !records_.options_.dot_entries) return;
  if (!dot) ++(line.type == EntryType::folder ? batch_.folders_read : batch_.files_read);
  if (!dot && line.type == EntryType::unknown) ++batch_.untyped_read;
  if (line.dated_unreadably && !dates_marked_) {
    dates_marked_ = true;
    mark(BatchMark::Kind::unread_dates);
  }
  if (!in_folder_ || line.folder != folder_) {
    in_folder_ = true;
    folder_ = kept(line.folder);
    mark(BatchMark::Kind::folder, folder_);
  }
  batch_.entries.push_back(
      Entry{kept(line.name), line.type, line.size, line.modified, {}, kept(line.target)});
}

void ListingRecords::read_told_part(std::size_t part, RecordBatch& batch) const {
  ToldPartReader(*this, batch).read(part);
}

/// The lines of a part, read into `buffer` where they are not in memory:
/// where the survey found them, else from the part's own bytes, up to the
/// listing's first Ctrl-Z, which `ends_listing` tells of.
std::optional<PartText> ListingRecords::told_part_text(std::size_t index, std::string& buffer,
                                                       int& error, bool& ends_listing) const {
  const Part& part = parts_[index];
  if (part.unsurveyed) {
    std::optional<PartText> text = read_part_text(index, buffer, error);
    if (text) ends_listing = cut_at_ctrl_z(*text);
    return text;
  }
  const std::optional<std::string_view> text =
      bytes_.view(part.begin, part.end - part.begin, buffer, error);
  if (!text) return std::nullopt;
  return PartText{part.begin, *text};
}

/// Surveys the parts at once and takes them in order, up to the listing's end;
/// of the names only, up to where the lines read them alike, after which
/// each part is read once, as it is read for its records.
void ListingRecords::survey_told_parts() {
  kind_ = options_.kind;
  code_page_ = options_.code_page;
  if (code_page_.kind == CodePage::Kind::raw) {
    single_byte_text_.emplace(*find_code_page("437"));
  } else if (code_page_.kind == CodePage::Kind::single_byte) {
    single_byte_text_.emplace(code_page_);
  }
  const std::size_t part_size = std::max<std::size_t>(options_.part_size, 1);
  const std::size_t count = std::max<std::size_t>(1, (bytes_.size() + part_size - 1) / part_size);
  std::vector<ToldSurvey> surveys(std::min(count, helping_threads() + 2));
  std::vector<std::string> buffers(surveys.size());
  if (kind_ == ListingKind::paths && !names_only()) {
    path_folders_ = std::make_unique<FolderSet>(bytes_.size());
    path_dialect_ = std::make_unique<PathDialect>();
  }
  ListingLineReader reader = told_reader();  // as the lines taken leave it
  work_in_order(
      count, surveys.size(),
      [&](std::size_t part, std::size_t slot) {
        survey_told_part(part, buffers[slot], surveys[slot]);
      },
      [&](std::size_t, std::size_t slot) {
        if (!take_told_survey(surveys[slot], reader)) return false;
        if (!names_only() || !reader.reads_names_alike()) return true;
        add_unsurveyed_parts(reader, count);
        return false;
      });
}

/// The parts after those surveyed, up to `count`, each to begin where
/// `reader` stands.
void ListingRecords::add_unsurveyed_parts(const ListingLineReader& reader, std::size_t count) {
  const std::shared_ptr<const ListingLineReader> from =
      reader.carries_state() ? std::make_shared<const ListingLineReader>(reader) : nullptr;
  for (std::size_t part = parts_.size(); part < count; ++part) {
    parts_.push_back(Part{0, 0, {}, 0, false, from, true});
  }
}

/// Reads a part's lines into `buffer` where they are not in memory; of a
/// listing of full paths, notes their folders.
void ListingRecords::survey_told_part(std::size_t part, std::string& buffer,
                                      ToldSurvey& found) const {
  found.error = 0;
  found.folders.clear();
  std::optional<PartText> text = read_part_text(part, buffer, found.error);
  if (!text) return;
  found.ends_listing = cut_at_ctrl_z(*text);
  found.text = *text;
  found.lines = found.text.text;
  found.in_utf8 = false;
  found.followed.clear();
  std::string decoding;
  TextLines lines(found.text.text);
  if (kind_ == ListingKind::paths && !names_only()) {
    // Each folder at the first of a run of lines in it: dir /s /b and find
    // name a folder's entries one after the other.
    std::string last_folder;
    while (const std::optional<std::string_view> line = lines.next()) {
      const std::string_view folder = path_folder(told_text(*line, decoding));
      if (folder.empty() || folder == last_folder) continue;
      last_folder.assign(folder);
      const std::size_t line_at = static_cast<std::size_t>(line->data() - found.text.text.data());
      found.folders.push_back(
          {last_folder, FolderSet::hash_of(folder), found.text.begin + line_at});
    }
  } else if (follows_lines(kind_) && !names_only_tree()) {
    // Decoded, and the lines to follow picked out, here on any thread, so
    // that following them in order is quick.
    found.in_utf8 = true;
    if (!is_ascii(found.text.text)) {
      found.decoded.clear();
      while (const std::optional<std::string_view> line = lines.next()) {
        (found.decoded += told_text(*line, decoding)) += '\n';
      }
      found.lines = found.decoded;
    }
    const ListingLineReader reader(kind_, options_.listed_at);
    TextLines decoded(found.lines);
    while (const std::optional<std::string_view> line = decoded.next()) {
      if (reader.may_change_state(*line)) found.followed.push_back(*line);
    }
  }
}

/// Takes a part's survey, in the parts' order: the part begins where `reader`
/// stands, which then follows its lines; a tree's heading tells the disc's
/// label and serial number. False where reading it failed, or where the
/// listing ends in it.
bool ListingRecords::take_told_survey(ToldSurvey& found, ListingLineReader& reader) {
  if (found.error != 0) {
    failed_ = true;
    error_ = found.error;
    return false;
  }
  Part part{found.text.begin, found.text.begin + found.text.text.size(), {}, 0, false, nullptr};
  if (path_folders_) {
    LineBlock block;
    const FolderSet::FolderOfLine read_back = [this, &block](std::uint64_t line_at,
                                                             std::string& folder) {
      return folder_of_line(line_at, folder, block);
    };
    for (const NotedFolder& folder : found.folders) {
      if (path_folders_->add(folder.path, folder.hash, folder.line_at, read_back)) continue;
      failed_ = true;
      error_ = folder_error_;
      return false;
    }
  }
  if (follows_lines(kind_)) {
    if (reader.carries_state()) part.reader = std::make_shared<const ListingLineReader>(reader);
    // Every line until the dialect carries state, past a tree's heading,
    // which tells the disc's label and serial number; then those that may
    // change it, which of a tree whose names only are taken are none.
    TextLines lines(found.lines);
    std::optional<std::string_view> line;
    std::string decoding;
    while (!reader.carries_state() && (line = lines.next())) {
      const std::string_view text = found.in_utf8 ? *line : told_text(*line, decoding);
      if (kind_ != ListingKind::windows_tree) {
        reader.pass_over(text);
        continue;
      }
      const ListingLine read = reader.read(text, UTF8);
      if (read.kind == LineKind::volume) label_.assign(read.text);
      if (read.kind == LineKind::serial) survey_.serial.assign(read.text);
    }
    const char* const rest = found.lines.data() + lines.at();
    for (const std::string_view followed : found.followed) {
      if (followed.data() >= rest) reader.pass_over(followed);
    }
  }
  parts_.push_back(std::move(part));
  return !found.ends_listing;
}

/// Reads back the folder that the path on the listing's line at `line_at` is
/// in, as the survey read it; on any thread. The line is read from `block`
/// where it is there, else `block` is read from it: the folders that a part
/// looks up are held by lines near each other. False where reading it failed,
/// whose errno value `folder_error_` keeps.
bool ListingRecords::folder_of_line(std::uint64_t line_at, std::string& folder,
                                    LineBlock& block) const {
  constexpr std::size_t BLOCK_SIZE = 8 * 1024;
  std::size_t size = BLOCK_SIZE;
  bool in_block = line_at >= block.at && line_at - block.at < block.text.size();
  for (;;) {
    if (!in_block) {
      int error = 0;
      const std::optional<std::string_view> text = bytes_.view(line_at, size, block.buffer, error);
      if (!text) {
        block.text = {};
        folder_error_ = error;
        return false;
      }
      block.at = line_at;
      block.text = *text;
    }
    // The line ends as the survey's lines do, and the listing at its first
    // Ctrl-Z; one that runs on past the block is read again from its start.
    const std::string_view line = block.text.substr(line_at - block.at);
    const std::size_t end = line.find_first_of("\r\n\x1a");
    const bool runs_on = end == std::string_view::npos && (in_block || block.text.size() == size) &&
                         block.at + block.text.size() < bytes_.size();
    if (!runs_on) {
      std::string decoding;
      folder.assign(path_folder(told_text(line.substr(0, end), decoding)));
      return true;
    }
    if (!in_block) size *= 2;
    in_block = false;
  }
}

/// A reader of the listing's lines from its first, for the fields taken.
ListingLineReader ListingRecords::told_reader() const {
  return ListingLineReader(kind_, options_.listed_at, options_.entry_fields);
}

/// True for a Windows tree whose entries' names only are taken: the open
/// folders, which give only their folders, are not followed past its heading.
bool ListingRecords::names_only_tree() const {
  return names_only() && kind_ == ListingKind::windows_tree;
}

/// The line in UTF-8, in `out` where it is not ASCII.
std::string_view ListingRecords::told_text(std::string_view line, std::string& out) const {
  if (is_ascii(line)) return line;
  if (options_.code_page.kind == CodePage::Kind::raw &&
      (is_linux_kind(kind_) || is_multibyte_utf8(line) ||
       (kind_ == ListingKind::paths && (line[0] == '/' || line[0] == '.')))) {
    out.clear();
    append_decoded(UTF8, line, out);
    return out;
  }
  if (single_byte_text_) return single_byte_text_->decode(line, out);
  out.clear();
  append_decoded(options_.code_page, line, out);
  return out;
}

/// Takes a mark of a kind that tells its entries whole: a Folder where the
/// folder changes from the last one taken; a count checked against the
/// entries taken; the unreadable dates warned of once.
std::optional<Folder> ListingRecords::take_told(const BatchMark& mark) {
  switch (mark.kind) {
    case BatchMark::Kind::folder:
      if (told_.in_folder && taken_.path == mark.text) return std::nullopt;
      told_.in_folder = true;
      taken_.path.assign(mark.text);
      return Folder{taken_.path};
    case BatchMark::Kind::count: {
      const std::uint64_t folders = told_.folders + mark.folders_read;
      const std::uint64_t files = told_.files + mark.files_read;
      if (!count_fits(mark, folders, files, told_.untyped + mark.untyped_read)) {
        options_.warn("the listing counts " + counted(mark.folders, mark.files) + "; " +
                      counted(folders, files) + " were read");
      }
      break;
    }
    case BatchMark::Kind::unread_dates:
      if (!told_.warned_of_dates) options_.warn(UNREADABLE_DATES_WARNING);
      told_.warned_of_dates = true;
      break;
    default:
      break;
  }
  return std::nullopt;
}
