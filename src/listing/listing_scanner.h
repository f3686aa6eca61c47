// The listing scanner: finds the entries in a saved directory listing.
//
// The listing is read line by line as white-space-separated tokens. Three
// layouts of `dir` are told apart by their tokens:
// - Windows 95/98: short name, extension, size or <DIR>, date, time, long name.
//   The time is 10:30p, or 22:30 right after the date; the rest of the line is
//   the long name. A line that ends at its time (DOS mode) is named by its
//   short name, README.TXT.
// - Windows NT and later: date, time, perhaps AM or PM, size or <DIR>, name.
// - Any other line: a time token (such as 10:30p) marks an entry, and the rest
//   of its line is the entry's name.
// A token that begins with "listed:" is the end marker, after which nothing is
// read. The listing is read in text mode: LF, CR and CR LF end a line, and the
// first Ctrl-Z (0x1A) ends the listing.
#ifndef CDLISTPAGE_LISTING_SCANNER_H_
#define CDLISTPAGE_LISTING_SCANNER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/line_layout.h"
#include "listing/listing_source.h"
#include "listing/listing_tokens.h"
#include "listing/powershell_dialect.h"
#include "listing/stop_index.h"
#include "text/code_page.h"

/// A PowerShell table with lines that its columns could not read.
struct UnreadTable {
  std::string heading;         // the folder it lists, as the heading above it names it, or ""
  std::size_t lines = 0;       // how many lines were not read
  std::size_t first_line = 0;  // the number of the first, counted from 1 by line feeds
};

/// What `ListingReader::scan_for_entry` found.
enum class ScanResult { entry, end_marker, no_further_token };

/// The listing in text mode, read front to back in chunks and never held whole,
/// and the scan for its entries.
class ListingReader {
 public:
  static constexpr std::size_t DEFAULT_CHUNK_SIZE = 128 * 1024;

  /// As the token tests have them (listing_tokens.h).
  static constexpr std::size_t TOKEN_HEAD_SIZE = ::TOKEN_HEAD_SIZE;
  static constexpr std::size_t SHORT_NAME_PART_SIZE = ::SHORT_NAME_PART_SIZE;

  /// Blanks after a time token are held until the line shows whether a name
  /// follows; a run longer than this starts a name whatever comes after it.
  static constexpr std::size_t BLANK_RUN_LIMIT = 64 * 1024;

  /// A link's name is held whole to cut its target off its end; one longer
  /// than this keeps its target.
  static constexpr std::size_t LINK_NAME_LIMIT = 128 * 1024;

  /// A line that begins with a blank is held to tell a heading from an entry;
  /// one longer than this is told by its first INDENTED_LINE_LIMIT bytes.
  static constexpr std::size_t INDENTED_LINE_LIMIT = 64 * 1024;

  explicit ListingReader(ListingSource source, std::size_t chunk_size = DEFAULT_CHUNK_SIZE);
  ListingReader(const ListingReader&) = delete;
  ListingReader& operator=(const ListingReader&) = delete;
  /// Makes the source be done with the chunks before they go.
  ~ListingReader();

  /// Reads on to the next entry or the end marker, or until no token is left.
  /// After an entry, its name follows in pieces from `read_name_piece`; what
  /// is left of it unread is skipped by the next scan.
  ScanResult scan_for_entry();

  /// Yields the next piece of the entry's name, nullopt once it is complete.
  /// A NUL in a name stays in it. The pieces mostly come straight
  /// from the chunk, so a name of any length is never held whole. A piece
  /// stays valid until the next call.
  std::optional<std::string_view> read_name_piece() {
    if (pending_piece_) {
      const std::string_view piece = *pending_piece_;
      pending_piece_.reset();
      if (!piece.empty()) return piece;
    }
    if (!in_name_) return std::nullopt;
    return read_line_piece();
  }

  /// Names the code page of the listing's names, raw until then, so that a
  /// second byte of a pair is never taken for the "]" that ends a link's
  /// target.
  void read_names_in(const CodePage& code_page) { code_page_ = code_page; }

  /// True when reading the listing failed; the source knows why.
  bool failed() const { return failed_; }

  /// How many entries the scan has found so far.
  std::size_t entries_found() const { return entries_found_; }

  /// True once the scan met a Ctrl-Z, which ends the listing.
  bool met_ctrl_z() const { return source_done_ && !source_ended_; }

  /// How many line feeds the chunks read so far hold.
  std::size_t line_feeds_read() const { return line_feeds_before_chunk_ + current_line_feeds_; }

  /// The tables so far with lines that hold a mode and a date but that
  /// their columns could not read, in the listing's order.
  const std::vector<UnreadTable>& unread_tables() const { return unread_tables_; }

  /// How many entries' names so far hold a NUL, and the line of the first.
  std::size_t names_with_nul() const { return names_with_nul_; }
  std::size_t first_nul_line() const { return first_nul_line_; }

 private:
  /// What the tokens so far tell about the current line.
  struct Line {
    std::size_t tokens = 0;
    std::string_view first;     // the first token's head, in the chunk or pinned
    std::string_view second;    // the second token's head, likewise
    std::string_view previous;  // the last token's head, likewise
  };

  /// What a look at a whole line in the chunk found.
  enum class LineScan { entry, end_marker, no_entry, undecided, table_header };

  void prepare_chunk(char* chunk, std::size_t size);
  bool fill();
  char* find_stop(char* p, char a, char b, char c) const;
  bool skip_to_token(bool within_line);
  std::string_view read_token_here();
  std::optional<std::string_view> read_token(bool within_line);
  std::string_view token_around(char* colon, char* line_begin, char*& token_begin,
                                char*& token_end);
  LineScan scan_line_in_chunk();
  LineScan scan_indented_line();
  std::string_view hold_line(bool& whole);
  LineScan take_held_line(const ListingLine& line, std::string_view words, bool whole);
  bool step_to_next_line();
  std::optional<ScanResult> begin_table();
  std::optional<ScanResult> scan_table();
  LineScan scan_table_line();
  bool usual_nt_clock_at(char* colon, char* line_begin) const;
  bool nt_marker_ahead(char* line_begin, char* marker_begin, char* marker_end) const;
  bool name_follows_in_chunk(char* token_end);
  bool take_name_in_chunk(char* token_end);
  std::string_view read_token_rest(const char* start);
  void add_to_line(std::string_view token);
  void pin_line_tokens();
  ScanResult found_entry();
  void begin_name();
  bool begin_nt_name();
  void skip_rest_of_line();
  void hold_link_name();
  std::optional<std::string_view> read_line_piece();
  std::size_t line_number_here();
  void note_nul_in_name();
  std::string heading_above(const char* dash_line) const;

  ListingSource source_;
  std::size_t chunk_size_;
  /// Bytes ahead of the chunk and after it, so that 16 bytes around any byte
  /// of it can be read, a stop byte stored after it, and the stop index read
  /// its last 64 bytes whole.
  static constexpr std::size_t CHUNK_PADDING = 64;
  /// The chunk's bytes begin on a page boundary, as the file's pages in the
  /// system's cache do: a read into a buffer that begins a few bytes past a
  /// boundary is copied several times slower.
  static constexpr std::size_t CHUNK_ALIGNMENT = 4096;
  /// Two chunks, filled in turn, so that the source can read into one while
  /// the scan works on the other.
  std::unique_ptr<char[]> chunks_;
  char* data_[2];                 // where each chunk's bytes begin
  StopIndex stops_[2];            // the stop bytes of each chunk
  std::size_t prepared_[2] = {};  // the bytes of each chunk that were indexed ahead, or 0
  ChunkPreparer preparer_;        // prepare_chunk, for the source
  const StopIndex* stops_here_;   // those of the chunk at pos_
  std::size_t filled_next_ = 0;   // the chunk that the next fill fills
  char* pos_;                     // next unread byte of the chunk
  char* end_;                     // end of the bytes in the chunk
  bool source_done_ = false;      // the source met its end or a Ctrl-Z; it is never read again
  bool source_ended_ = false;     // the source returned its end or an error
  bool failed_ = false;
  std::size_t entries_found_ = 0;
  /// The line feeds of each chunk, counted as it is prepared; those of the
  /// chunks before the current one; and those of the current one up to
  /// `counted_to_`, counted only when a line's number is asked for.
  std::size_t line_feeds_[2] = {};
  std::size_t line_feeds_before_chunk_ = 0;
  std::size_t current_line_feeds_ = 0;  // of the current chunk, once it was filled
  char* chunk_begin_ = nullptr;
  char* counted_to_ = nullptr;
  std::size_t line_feeds_counted_ = 0;
  std::vector<UnreadTable> unread_tables_;
  bool table_has_unread_ = false;  // the table being read is the last of unread_tables_
  std::string table_heading_;      // the heading above the table being read
  std::size_t names_with_nul_ = 0;
  std::size_t first_nul_line_ = 0;
  bool nul_noted_ = false;  // the name being read is counted among those with a NUL
  CodePage code_page_;
  Line line_;
  bool fresh_line_ = true;             // no token of the line at pos_ has been looked at
  bool indented_ = false;              // the line at pos_ begins with a blank
  bool table_header_ = false;          // the line's tokens so far begin a table's column header
  std::optional<TableColumns> table_;  // the columns of the PowerShell table being read
  bool in_name_ = false;               // the bytes up to the line end belong to the entry's name
  bool name_cut_ = false;  // the name ended ahead of its line; the rest of the line is dropped
  std::optional<std::string_view>
      pending_piece_;          // the name's next piece, in the chunk or name_held_
  std::string name_held_;      // blanks, a short name or a link's name, held before handed out
  std::string indented_line_;  // a line that begins with a blank, held whole to be read
  std::string token_across_chunks_;  // a token head that runs across chunks
  std::string pinned_first_;         // the line's first token, kept once the chunk moves on
  std::string pinned_second_;        // likewise for its second
  std::string pinned_previous_;      // likewise for its last
};

#endif  // CDLISTPAGE_LISTING_SCANNER_H_
