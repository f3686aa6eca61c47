#include "pipeline/classic_parts.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "output/index_page.h"
#include "platform/in_order.h"
#include "text/utf8_text.h"

namespace {

/// The longest name whose bytes are held to tell whether it is UTF-8; the
/// rest of a longer one is read in the listing's code page.
constexpr std::size_t HELD_NAME_LIMIT = 4096;

/// The page text that a part's lines gather in before it goes to the page.
constexpr std::size_t PART_PAGE_BUFFER_SIZE = 16 * 1024;

/// The parts held at once for each helper: a helper that finds every slot
/// held sleeps, and wakes later than the run's thread takes and writes a
/// part, so one part each leaves them waiting for slots in turn.
constexpr std::size_t PARTS_HELD_EACH = 2;

/// The smallest part that held_most makes: each part takes a write of its
/// own to the page, and a positioned read of its start.
constexpr std::size_t LEAST_FITTED_PART_SIZE = 64 * 1024;

/// True for a byte that a line may begin with where a part begins: no
/// blank, no line end, and not the 'M' of a PowerShell table's column
/// header, so that a part never begins in a table, nor between a table and
/// the heading above it, which the scan looks back for.
bool may_begin_part(char c) {
  return c != ' ' && c != '\t' && c != '\v' && c != '\f' && c != '\r' && c != '\n' && c != 'M';
}

/// The search for where a part may begin: a line that follows an empty line
/// (LF LF, or CR LF CR LF), and that begins as may_begin_part says. A blank
/// line ends a table, and no line after it is read otherwise for the lines
/// before it, so a part scanned on its own from there finds what the scan of
/// the whole listing finds in it.
class PartStartSearch {
 public:
  /// Passes over `size` bytes, which the search goes on after.
  void pass(const char* p, std::size_t size) {
    for (std::size_t i = size > 3 ? size - 3 : 0; i < size; ++i) push(p[i]);
  }

  /// Where the first part may begin among the `size` bytes at `p`, which
  /// follow those passed over: an index into them, or nullopt for none.
  std::optional<std::size_t> find(const char* p, std::size_t size) {
    for (std::size_t i = 0; i < size;) {
      if (before(p, i, 1) == '\n' && may_begin_part(p[i]) &&
          (before(p, i, 2) == '\n' || (before(p, i, 2) == '\r' && before(p, i, 3) == '\n'))) {
        return i;
      }
      const void* line_feed = std::memchr(p + i, '\n', size - i);
      if (line_feed == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const char*>(line_feed) - p) + 1;
    }
    pass(p, size);
    return std::nullopt;
  }

 private:
  void push(char c) {
    last_[0] = last_[1];
    last_[1] = last_[2];
    last_[2] = c;
  }

  /// The byte `back` bytes ahead of p[i], among those passed over where i is
  /// less than that.
  char before(const char* p, std::size_t i, std::size_t back) const {
    return i >= back ? p[i - back] : last_[3 - (back - i)];
  }

  /// The last three bytes passed over, the last at [2]; before the first,
  /// those of an empty line, as the listing's first line follows one.
  char last_[3] = {0, '\n', '\n'};
};

/// The bytes of one part by positioned reads, as the scan reads a listing
/// source: from where the part begins to where the next one does, the first
/// place at or after `next_from` that a part may begin at, or the text's end.
class PartSource {
 public:
  PartSource(const PositionedRead& read, std::uint64_t begin, std::uint64_t size,
             std::uint64_t next_from, const ClassicParts& parts)
      : read_(read), parts_(parts), at_(begin), end_(size), next_from_(next_from) {}

  std::ptrdiff_t operator()(char* buffer, std::size_t size, char*, const ChunkPreparer&) {
    if (buffer == nullptr || at_ >= end_) return 0;
    const std::uint64_t first = parts_.first_chunk_size, chunk = parts_.chunk_size;
    const std::uint64_t chunk_end =
        at_ < first ? first : first + ((at_ - first) / chunk + 1) * chunk;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min({std::uint64_t{size}, chunk_end - at_, end_ - at_}));
    const std::ptrdiff_t count = read_(buffer, wanted, at_, error_);
    if (count <= 0) {
      end_ = at_;
      return count;
    }
    std::size_t kept = static_cast<std::size_t>(count);
    if (!next_found_) kept = cut_at_next_part(buffer, kept);
    at_ += kept;
    return static_cast<std::ptrdiff_t>(kept);
  }

  /// The errno value of a read that failed, or 0.
  int error() const { return error_; }

 private:
  /// How many of the `count` bytes read at at_ belong to the part.
  std::size_t cut_at_next_part(const char* bytes, std::size_t count) {
    const std::size_t passed =
        next_from_ > at_
            ? static_cast<std::size_t>(std::min<std::uint64_t>(next_from_ - at_, count))
            : 0;
    search_.pass(bytes, passed);
    if (passed == count) return count;
    const std::optional<std::size_t> next = search_.find(bytes + passed, count - passed);
    if (!next) return count;
    next_found_ = true;
    end_ = at_ + passed + *next;
    return passed + *next;
  }

  const PositionedRead& read_;
  const ClassicParts& parts_;
  std::uint64_t at_;         // where the next read begins
  std::uint64_t end_;        // where the part ends, once found; else the text's end
  std::uint64_t next_from_;  // where the next part may begin at the earliest
  bool next_found_ = false;
  PartStartSearch search_;  // as after an empty line: the one the part follows
  int error_ = 0;
};

/// Where the part that may begin from `from` on, before `to`, begins; nullopt
/// where no place in between may begin one, or with `error` set where a read
/// failed.
std::optional<std::uint64_t> part_begin(const PositionedRead& read, std::uint64_t from,
                                        std::uint64_t to, int& error) {
  constexpr std::size_t STEP = 16 * 1024;
  // Held only while the search goes on: a slot holds no more than its part's text.
  std::string buffer(STEP, '\0');
  PartStartSearch search;
  // The three bytes ahead of `from`, which tell whether a line ends there.
  const std::uint64_t ahead = std::min<std::uint64_t>(from, 3);
  std::ptrdiff_t count = read(buffer.data(), static_cast<std::size_t>(ahead), from - ahead, error);
  if (count < 0) return std::nullopt;
  search.pass(buffer.data(), static_cast<std::size_t>(count));
  for (std::uint64_t at = from; at < to; at += static_cast<std::uint64_t>(count)) {
    count = read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(STEP, to - at)),
                 at, error);
    if (count <= 0) return std::nullopt;
    if (const std::optional<std::size_t> begin =
            search.find(buffer.data(), static_cast<std::size_t>(count))) {
      return at + *begin;
    }
  }
  return std::nullopt;
}

/// A part's page lines and what its scan found, held until the part is taken.
struct PartPage {
  std::string text;
  /// It is to be scanned again as it is taken, straight onto the page: its
  /// lines came to more than a part's text holds, or memory ran short.
  bool redo = false;
  bool told_taken_up = false;  // its names were read as those after the listing's first entry
  ClassicScan scan;
  std::uint64_t line_feeds = 0;
  bool ended = false;  // the listing ends in the part
};

/// Writes the line of the entry that `listing` found, its name read in the
/// code page that the listing tells, or in UTF-8 where it is valid UTF-8. An
/// ASCII name, as most are, goes to the page as it is; from its first piece
/// beyond ASCII on, its bytes are held in `held` to tell their code page.
void write_told_name(ListingReader& listing, PageStream& page, NameDecoder& decoder,
                     NameDecoder& utf8_decoder, std::string& held) {
  EntryLine entry(page);
  std::optional<std::string_view> piece;
  while (!page.failed() && (piece = listing.read_name_piece()) && entry.write_ascii(*piece)) {
  }
  if (piece) {
    held = *piece;
    while (held.size() < HELD_NAME_LIMIT && (piece = listing.read_name_piece())) held += *piece;
    entry.read_rest_through(is_multibyte_utf8(held) ? &utf8_decoder : &decoder);
    entry.write(held);
    while (!page.failed() && (piece = listing.read_name_piece())) entry.write(*piece);
  }
  entry.end();
}

/// The scans of a listing's parts.
class PartScans {
 public:
  PartScans(const PositionedRead& read, std::uint64_t size, const ClassicNames& names,
            const ClassicParts& parts)
      : read_(read),
        size_(size),
        names_(names),
        parts_(parts),
        part_size_(std::max<std::size_t>(parts.part_size, 1)),
        text_limit_(2 * static_cast<std::size_t>(part_size_) + PART_PAGE_BUFFER_SIZE) {}

  std::size_t count() const {
    return static_cast<std::size_t>(
        std::max<std::uint64_t>(1, (size_ + part_size_ - 1) / part_size_));
  }

  /// Scans a part into `taken`'s text, or where `out` is given onto it, its
  /// names as after the listing's first entry where `told_taken_up`.
  void scan(std::size_t part, PartPage& taken, bool told_taken_up, PageStream* out) const {
    taken.text.clear();
    taken.redo = false;
    taken.told_taken_up = told_taken_up;
    taken.scan = ClassicScan();
    taken.line_feeds = 0;
    taken.ended = false;
    const std::uint64_t next_from = (part + 1) * part_size_;
    int error = 0;
    const std::optional<std::uint64_t> begin =
        part == 0 ? std::optional<std::uint64_t>(0)
                  : part_begin(read_, part * part_size_, std::min(size_, next_from), error);
    if (!begin) {
      taken.scan.failed = error != 0;
      taken.scan.error = error;
      return;
    }
    PartSource source(read_, *begin, size_, next_from, parts_);
    ListingReader listing(std::ref(source), parts_.chunk_size);
    // A part's text is held until it is taken, up to text_limit_ bytes; one
    // with longer names is scanned again as it is taken, onto the page.
    PageStream text(
        [&taken, this](std::string_view block) {
          taken.redo = taken.redo || taken.text.size() + block.size() > text_limit_;
          if (!taken.redo) taken.text.append(block);
          return !taken.redo;
        },
        PART_PAGE_BUFFER_SIZE);
    write_scanned_entries(listing, out ? *out : text, names_, told_taken_up, taken.scan);
    text.flush();
    taken.scan.error = source.error();
    taken.line_feeds = listing.line_feeds_read();
    taken.ended = taken.scan.ended || listing.met_ctrl_z();
  }

 private:
  const PositionedRead& read_;
  std::uint64_t size_;
  const ClassicNames& names_;
  const ClassicParts& parts_;
  std::uint64_t part_size_;
  std::size_t text_limit_;
};

/// Adds what the scan of a part, taken after parts of `line_feeds` line
/// feeds, found to `scan`, and its line feeds to `line_feeds`.
void add_findings(const PartPage& taken, std::uint64_t& line_feeds, ClassicScan& scan) {
  scan.entries += taken.scan.entries;
  for (UnreadTable table : taken.scan.unread_tables) {
    table.first_line += static_cast<std::size_t>(line_feeds);
    scan.unread_tables.push_back(std::move(table));
  }
  if (scan.names_with_nul == 0 && taken.scan.names_with_nul != 0) {
    scan.first_nul_line = taken.scan.first_nul_line + static_cast<std::size_t>(line_feeds);
  }
  scan.names_with_nul += taken.scan.names_with_nul;
  line_feeds += taken.line_feeds;
}

}  // namespace

[[gnu::flatten]] void write_scanned_entries(ListingReader& listing, PageStream& page,
                                            const ClassicNames& names, bool told_taken_up,
                                            ClassicScan& scan) {
  listing.read_names_in(told_taken_up ? *names.told : names.code_page);
  std::optional<NameDecoder> decoder, utf8_decoder;  // none for raw names
  const auto take_up = [&](const CodePage& code_page) {
    listing.read_names_in(code_page);
    decoder.emplace(code_page);
    utf8_decoder.emplace(CodePage{CodePage::Kind::utf8, nullptr});
  };
  if (told_taken_up) take_up(*names.told);
  if (!names.told && names.code_page.kind != CodePage::Kind::raw) decoder.emplace(names.code_page);
  std::string held;  // a name in the code page the listing tells, held to tell whether it is UTF-8
  ScanResult found;
  // Each name goes from the listing to the page in pieces; a failed page write
  // stops the scan at once.
  while (!page.failed() && (found = listing.scan_for_entry()) == ScanResult::entry) {
    if (!names.told) {
      EntryLine entry(page, decoder ? &*decoder : nullptr);
      std::optional<std::string_view> piece;
      while (!page.failed() && (piece = listing.read_name_piece())) entry.write(*piece);
      entry.end();
      continue;
    }
    if (!decoder) take_up(*names.told);
    write_told_name(listing, page, *decoder, *utf8_decoder, held);
  }
  scan.entries = listing.entries_found();
  scan.unread_tables = listing.unread_tables();
  scan.names_with_nul = listing.names_with_nul();
  scan.first_nul_line = listing.first_nul_line();
  scan.failed = listing.failed();
  scan.ended = found == ScanResult::end_marker;
}

void write_classic_parts(const PositionedRead& read, std::uint64_t size, PageStream& page,
                         const ClassicNames& names, const ClassicParts& parts, ClassicScan& scan) {
  const std::size_t held = PARTS_HELD_EACH * helping_threads() + 2;
  ClassicParts fitted = parts;
  fitted.part_size =
      std::min(parts.part_size, std::max(parts.held_most / held, LEAST_FITTED_PART_SIZE));
  const PartScans scans(read, size, names, fitted);
  std::vector<PartPage> slots(std::min(scans.count(), held));
  std::uint64_t line_feeds = 0;  // of the parts taken
  work_in_order(
      scans.count(), slots.size(),
      [&](std::size_t part, std::size_t slot) {
        try {
          scans.scan(part, slots[slot], names.told && part != 0, nullptr);
        } catch (const std::bad_alloc&) {
          slots[slot].text = std::string();
          slots[slot].redo = true;
        }
      },
      [&](std::size_t part, std::size_t slot) {
        PartPage& taken = slots[slot];
        // Names after the listing's first entry are read in the code page it tells.
        const bool told_taken_up = names.told && scan.entries != 0;
        if (taken.redo || (taken.told_taken_up != told_taken_up && taken.scan.entries != 0)) {
          scans.scan(part, taken, told_taken_up, &page);
        }
        if (taken.scan.failed) {
          scan.failed = true;
          scan.error = taken.scan.error;
          return false;
        }
        // The run's thread only takes the parts: it writes the page itself,
        // in whole buffers, where a hand-over to a writing thread would have
        // it wait for each write all the same, and wake twice for it.
        page.write_here(taken.text);
        add_findings(taken, line_feeds, scan);
        return !taken.ended && !page.failed();
      });
}
