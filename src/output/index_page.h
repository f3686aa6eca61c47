// The index page writer: the HTML page headed "MP3s on this CD" with one line
// per entry. Its line ends are CR LF on every platform.
#ifndef CDLISTPAGE_INDEX_PAGE_H_
#define CDLISTPAGE_INDEX_PAGE_H_

#include <string_view>

#include "output/page_stream.h"
#include "text/code_page.h"

/// The page's heading unless another is given.
constexpr std::string_view DEFAULT_TITLE = "MP3s on this CD";

/// Writes the page from <html> down to the lone <br> ahead of the entry lines,
/// with `title`, in UTF-8, as its heading: &, < and > escaped as in names,
/// each character beyond ASCII as a character reference, CR and LF as spaces.
void write_page_header(PageStream& page, std::string_view title = DEFAULT_TITLE);

/// One entry line, written in pieces as its name is read from the listing, so
/// that a name of any length is never held whole: the line end and <br> when
/// it starts, then each piece of the name with &, < and > written as &amp;,
/// &lt; and &gt;, so that a name always shows as text.
class EntryLine {
 public:
  /// Starts the line. With a `decoder`, the name's bytes are read through its
  /// code page and written as ASCII with character references; without one,
  /// they are written as they are, but for &, <, > and NUL.
  explicit EntryLine(PageStream& page, NameDecoder* decoder = nullptr)
      : page_(page), decoder_(decoder) {
    page_.write(PREFIX);
  }

  /// Writes the next piece of the name.
  void write(std::string_view name_piece);

  /// Writes the next piece of the name, as `write` does, where it is ASCII;
  /// false, with nothing written, where it holds a byte from 0x80 on.
  bool write_ascii(std::string_view name_piece);

  /// Reads the rest of the name through `decoder`, or as it is without one;
  /// what is written so far must be whole characters, as ASCII is.
  void read_rest_through(NameDecoder* decoder) { decoder_ = decoder; }

  /// Ends the line once the whole name is written, where a UTF-8 sequence
  /// that the name cut short is written as a replacement character.
  void end() {
    if (decoder_) end_decoded_name();
  }

  /// The most bytes that the line of a whole name of `name_size` bytes takes
  /// through a decoder.
  static std::size_t most_bytes(std::size_t name_size) {
    return PREFIX.size() + NameDecoder::MOST_TEXT_PER_BYTE * name_size + REPLACEMENT_SIZE;
  }
  /// Writes the line of the whole name through `decoder` to `out`, which has
  /// room for `most_bytes` and NameDecoder::TEXT_SLACK more; yields its end.
  static char* write_whole(std::string_view name, NameDecoder& decoder, char* out);

 private:
  /// What each entry line begins with: a line end, and <br>.
  static constexpr std::string_view PREFIX = "\r\n<br>";
  /// The most that a name's last, unfinished character is written as.
  static constexpr std::size_t REPLACEMENT_SIZE = 8;

  void end_decoded_name();
  void write_plain_runs(std::string_view name_piece);
  void write_decoded(std::string_view name_piece);

  PageStream& page_;
  NameDecoder* decoder_;
};

/// Writes one entry line with the whole name at once.
void write_entry_line(PageStream& page, std::string_view name, NameDecoder* decoder = nullptr);

/// Writes the end of the page, closing </html> with no line end after it.
void write_page_footer(PageStream& page);

#endif  // CDLISTPAGE_INDEX_PAGE_H_
