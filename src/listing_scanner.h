// The listing scanner: finds the entries in a saved directory listing.
//
// The listing is read as white-space-separated tokens. A time token (such as
// 10:30p) marks an entry, and the rest of its line is the entry's name. A
// token that begins with "listed:" is the end marker, after which nothing is
// read. The listing is read in text mode: a CR LF pair is one line end and the
// first Ctrl-Z (0x1A) ends the listing.
#ifndef CDLISTPAGE_LISTING_SCANNER_H_
#define CDLISTPAGE_LISTING_SCANNER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Where the listing's bytes come from: fills `buffer` with up to `size` bytes
/// and returns how many it stored, 0 at the end of the listing, or a negative
/// number when reading failed.
using ListingSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

/// The listing in text mode, read front to back in chunks and never held whole.
/// Views it yields stay valid until its next read.
class ListingReader {
 public:
  static constexpr std::size_t DEFAULT_CHUNK_SIZE = 64 * 1024;

  explicit ListingReader(ListingSource source, std::size_t chunk_size = DEFAULT_CHUNK_SIZE);

  /// Skips white space and reads the next token. Yields the token's text up to
  /// its first NUL, cut to its first TOKEN_HEAD_SIZE bytes, which is all that
  /// the token tests look at; nullopt when no token is left.
  std::optional<std::string_view> read_token();

  /// Starts the entry name that follows a time token: skips one character,
  /// whatever it is (a CR LF pair is one), and takes the rest of the line.
  void begin_name();

  /// Yields the next piece of the entry name, nullopt once it is complete. A
  /// name runs to the first LF or CR, which is consumed, and its text ends at
  /// its first NUL. The pieces come straight from the chunk, so a name of any
  /// length is never held whole. The LF of a CR LF pair is left for the next
  /// token read, which skips it.
  std::optional<std::string_view> read_name_piece();

  /// True when reading the listing failed; the source knows why.
  bool failed() const { return failed_; }

  /// A time token has at most 7 bytes and the end marker is 7, so 8 bytes of a
  /// token tell every case apart.
  static constexpr std::size_t TOKEN_HEAD_SIZE = 8;

 private:
  bool fill();
  std::string_view read_token_rest(const char* start);
  void skip_character();
  char* find_line_end();

  ListingSource source_;
  std::size_t chunk_size_;
  std::unique_ptr<char[]> chunk_;  // one byte longer than the chunk, for a stop byte
  char* pos_;                      // next unread byte of the chunk
  char* end_;                      // end of the bytes in the chunk
  char* next_lf_ = nullptr;        // first LF at or after pos_, or end_; stale once pos_ passes it
  char* next_cr_ = nullptr;        // likewise for CR
  bool source_done_ = false;       // the source met its end or a Ctrl-Z; it is never read again
  bool failed_ = false;
  bool in_name_ = false;   // the bytes up to the line end are an entry name
  bool name_cut_ = false;  // a NUL ended the name's text; the rest of its line is dropped
  std::string carry_;      // a token head that runs across chunks
};

/// What `scan_for_entry` found.
enum class ScanResult { time_token, end_marker, no_further_token };

/// Reads tokens until a time token or the end marker, or until none is left.
/// After a time token, the entry's name follows in pieces from
/// `read_name_piece`; what is left of it unread is skipped by the next scan.
ScanResult scan_for_entry(ListingReader& listing);

/// True for a token of 5 to 7 bytes with ':' fourth from the end and a lower
/// case 'a' or 'p' last, such as 9:05a or 10:30p.
bool is_time_token(std::string_view token);

/// True for a token that begins with "listed:".
bool is_end_marker(std::string_view token);

#endif  // CDLISTPAGE_LISTING_SCANNER_H_
