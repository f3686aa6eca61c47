// The encoding of a listing, told by its first bytes, and the listing source
// that hands the scan the listing as 8-bit or UTF-8 text: a byte-order mark
// dropped, and a UTF-16 listing (Windows PowerShell 5.1, cmd /u, Notepad)
// decoded to UTF-8 chunk by chunk.
#ifndef CDLISTPAGE_LISTING_LISTING_ENCODING_H_
#define CDLISTPAGE_LISTING_LISTING_ENCODING_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listing/listing_scanner.h"
#include "text/utf16.h"

/// How a listing's text is encoded.
enum class ListingEncoding {
  eight_bit,            // no byte-order mark: bytes in some code page, read as they are
  utf8_with_mark,       // begins with EF BB BF
  utf16_little_endian,  // begins with FF FE, or shows NUL high bytes (cmd /u)
  utf16_big_endian,     // begins with FE FF
};

/// How many of a listing's first bytes tell its encoding.
constexpr std::size_t ENCODING_HEAD_SIZE = 16;

/// The encoding that a listing's first bytes show: `head` holds its first
/// ENCODING_HEAD_SIZE bytes, or all of a shorter listing. Without a
/// byte-order mark, a listing whose head is 4 bytes or more and all pairs of
/// a byte other than NUL and a NUL is UTF-16 little-endian.
ListingEncoding encoding_of(std::string_view head);

/// The size of the byte-order mark that a listing of `encoding` begins with.
std::size_t byte_order_mark_size(ListingEncoding encoding, std::string_view head);

/// A listing source over another one that yields the listing's text: as it
/// is for an 8-bit listing, without its mark for a UTF-8 one, and decoded to
/// UTF-8 for a UTF-16 one, each read of it filled but at its end, as a
/// listing file's reads are. The raw bytes of a UTF-16 listing are read as
/// they are decoded (a listing file is read ahead above this source, as it is
/// decoded); an 8-bit listing goes through untouched once its first bytes are
/// handed on.
class DecodedListing {
 public:
  explicit DecodedListing(ListingSource source);
  DecodedListing(const DecodedListing&) = delete;
  DecodedListing& operator=(const DecodedListing&) = delete;

  /// The listing's encoding, from its first bytes, read on the first call.
  ListingEncoding encoding();

  /// True when the listing says how its text is encoded (a byte-order mark,
  /// or UTF-16): its names are then UTF-8 whatever code page was named.
  bool is_unicode() { return encoding() != ListingEncoding::eight_bit; }

  /// Reads as a listing source does; once an 8-bit listing's head is handed
  /// on, straight from the source below, inline, as its scan reads the most.
  std::ptrdiff_t read(char* buffer, std::size_t size, char* next, const ChunkPreparer& prepare) {
    if (passing_through_) return source_(buffer, size, next, prepare);
    return read_head_or_utf16(buffer, size, next, prepare);
  }

 private:
  std::ptrdiff_t read_head_or_utf16(char* buffer, std::size_t size, char* next,
                                    const ChunkPreparer& prepare);
  std::ptrdiff_t read_utf16(char* buffer, std::size_t size);
  std::size_t hand_out_pending(char* buffer, std::size_t size);
  /// Decodes the raw bytes read into `buffer` of `size` bytes, `filled` of
  /// them already, and what has no room there into the pending text;
  /// yields how many are filled then.
  std::size_t decode_raw(char* buffer, std::size_t filled, std::size_t size);
  /// Decodes what the end of the raw bytes leaves into the pending text.
  void finish_decoding();
  /// Reads raw bytes for about `room` bytes of text; what the source yields.
  std::ptrdiff_t read_raw(std::size_t room);

  ListingSource source_;
  std::optional<ListingEncoding> encoding_;
  ChunkPreparer no_preparing_;  // for the chunks read into raw_buffer_, which the scan never sees
  char head_[ENCODING_HEAD_SIZE];
  const char* raw_ = nullptr;      // the undecoded bytes read, in head_ or raw_buffer_
  const char* raw_end_ = nullptr;  // for 8-bit text, the head not yet handed on
  bool head_handed_on_ = false;    // an 8-bit listing's head is handed on; the rest goes through
  bool passing_through_ = false;   // and the source has not ended: reads go straight to it
  std::optional<Utf16Decoder> decoder_;
  std::unique_ptr<char[]> raw_buffer_;  // the bytes read after the head
  char* raw_pages_ = nullptr;           // where its first page begins
  std::size_t raw_read_ = 0;            // the bytes read from the source, the head's too
  std::string pending_;                 // decoded text that the last chunk had no room for
  std::size_t pending_from_ = 0;        // the part of it handed out
  bool source_ended_ = false;           // the source returned its end or an error, end_result_
  std::ptrdiff_t end_result_ = 0;
  bool finished_ = false;  // the decoder's end is written
};

#endif  // CDLISTPAGE_LISTING_LISTING_ENCODING_H_
