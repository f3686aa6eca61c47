// Names in UTF-8, as the records carry them: the bytes of a name read in its
// code page and written as UTF-8 text.
#ifndef CDLISTPAGE_TEXT_UTF8_TEXT_H_
#define CDLISTPAGE_TEXT_UTF8_TEXT_H_

#include <string>
#include <string_view>

#include "text/code_page.h"

/// Writes `character` to `out` in UTF-8 (one to four bytes), and yields its end.
inline char* write_utf8(char32_t character, char* out) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (character < 0x80) {
    *out++ = byte(character);
  } else if (character < 0x800) {
    *out++ = byte(0xC0 | character >> 6);
    *out++ = byte(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    *out++ = byte(0xE0 | character >> 12);
    *out++ = byte(0x80 | (character >> 6 & 0x3F));
    *out++ = byte(0x80 | (character & 0x3F));
  } else {
    *out++ = byte(0xF0 | character >> 18);
    *out++ = byte(0x80 | (character >> 12 & 0x3F));
    *out++ = byte(0x80 | (character >> 6 & 0x3F));
    *out++ = byte(0x80 | (character & 0x3F));
  }
  return out;
}

/// The UTF-8 byte order mark, which Notepad and PowerShell put at the start of
/// a UTF-8 file: a listing or the answers at the console may begin with it.
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

/// True when `text` begins with the UTF-8 byte order mark.
inline bool begins_with_byte_order_mark(std::string_view text) {
  return text.substr(0, UTF8_BYTE_ORDER_MARK.size()) == UTF8_BYTE_ORDER_MARK;
}

/// Appends `character` to `out` in UTF-8.
void append_utf8(char32_t character, std::string& out);

/// Appends the characters of `bytes`, read in `code_page` as CharacterDecoder
/// reads them, to `out` in UTF-8: a byte that means no character, an invalid
/// UTF-8 sequence, a lead byte without a pair, a C1 control (U+0080 to
/// U+009F) and a NUL each become U+FFFD. A raw code page is read as UTF-8.
void append_decoded(const CodePage& code_page, std::string_view bytes, std::string& out);

/// The UTF-8 text of each byte of a single-byte code page, as CharacterDecoder
/// reads the byte, taken once: a line is then decoded a byte at a time
/// through the table, as append_decoded decodes it.
class SingleByteUtf8 {
 public:
  explicit SingleByteUtf8(const CodePage& code_page);

  /// The characters of `bytes` in UTF-8, written into `out`, which keeps its
  /// room for the next line: the view holds them, not `out`'s size.
  std::string_view decode(std::string_view bytes, std::string& out) const;

 private:
  static constexpr std::size_t MOST_PER_BYTE = 4;
  char text_[256][MOST_PER_BYTE];  // each byte's character, padded
  unsigned char size_[256];        // the bytes of each character
};

/// True when every byte of `bytes` is ASCII.
bool is_ascii(std::string_view bytes);

/// True when `bytes` is ASCII without a NUL: text that every code page reads
/// as it is, and that append_decoded copies unchanged.
bool is_plain_ascii(std::string_view bytes);

/// True when `bytes` is valid UTF-8 and holds at least one character beyond
/// ASCII: the mark of a name saved from a UTF-8 console.
bool is_multibyte_utf8(std::string_view bytes);

#endif  // CDLISTPAGE_TEXT_UTF8_TEXT_H_
