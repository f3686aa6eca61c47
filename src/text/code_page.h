// Code pages: how the bytes of a listing's names stand for characters, and
// the page text that shows those characters in every browser: plain ASCII,
// with each character beyond ASCII written as a numeric character reference.
#ifndef CDLISTPAGE_CODE_PAGE_H_
#define CDLISTPAGE_CODE_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The character that stands for bytes that mean none.
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

/// The characters of bytes 0x80 to 0xFF in one single-byte code page, with
/// REPLACEMENT_CHARACTER where the code page leaves a byte undefined. Bytes
/// below 0x80 are ASCII.
struct SingleByteCodePage {
  int number;
  std::uint16_t high_bytes[128];
};

/// The single-byte code pages known, in code_page_tables.cc.
extern const SingleByteCodePage SINGLE_BYTE_CODE_PAGES[];
extern const std::size_t SINGLE_BYTE_CODE_PAGE_COUNT;

/// The pairs that one lead byte of a double-byte code page begins: those
/// with the second bytes first_second to first_second + second_count - 1,
/// whose characters stand in the code page's pairs from `offset` on.
struct LeadByte {
  std::uint16_t offset;
  unsigned char first_second;
  unsigned char second_count;  // 0 for a byte that is no lead byte
};

/// The characters of one double-byte code page, where a character is one
/// byte or a lead byte and a second byte. A pair that means nothing, within
/// its lead byte's range or beyond it, is REPLACEMENT_CHARACTER for the lead
/// byte alone, and its second byte is read afresh. Bytes below 0x80 are
/// ASCII, and no second byte is below 0x40.
struct DoubleByteCodePage {
  int number;
  std::uint16_t high_bytes[128];  // bytes 0x80 to 0xFF alone; REPLACEMENT_CHARACTER for a lead byte
  LeadByte leads[128];            // bytes 0x80 to 0xFF as lead bytes
  const std::uint16_t* pairs;     // REPLACEMENT_CHARACTER for a pair that means nothing
};

/// The double-byte code pages known, in code_page_tables.cc.
extern const DoubleByteCodePage DOUBLE_BYTE_CODE_PAGES[];
extern const std::size_t DOUBLE_BYTE_CODE_PAGE_COUNT;

/// The code page that a listing's names are written in.
struct CodePage {
  enum class Kind { raw, single_byte, utf8, double_byte };

  Kind kind = Kind::raw;
  const SingleByteCodePage* single_byte = nullptr;  // the table of a single_byte page
  const DoubleByteCodePage* double_byte = nullptr;  // the table of a double_byte page
};

/// The code page called `name`: "raw", "utf-8" or "utf8", or a code page
/// number with or without a "cp" prefix, all in any case; nullopt when no
/// known code page has that name.
std::optional<CodePage> find_code_page(std::string_view name);

/// The names of the known code pages in one line, for the help text.
std::string known_code_page_names();

/// The characters that one byte of a name completes: none while a sequence is
/// still open, else one, or two when the byte broke an open sequence (a
/// replacement for it, then what the byte itself yields).
struct DecodedCharacters {
  char32_t characters[2];
  int count;
};

/// Decodes UTF-8 one byte at a time as browsers do: each valid sequence is
/// one character, and each maximal invalid subpart (a stray continuation byte,
/// an overlong form, a surrogate, a sequence past U+10FFFF or one cut short)
/// is one REPLACEMENT_CHARACTER. A sequence may run across calls.
class Utf8Decoder {
 public:
  using Characters = DecodedCharacters;

  Characters take(unsigned char byte);

  /// Ends the text: a REPLACEMENT_CHARACTER when a sequence is left open.
  std::optional<char32_t> finish();

  /// True while a sequence is open.
  bool in_sequence() const { return bytes_needed_ > 0; }

 private:
  Characters start(unsigned char byte);

  char32_t character_ = 0;
  int bytes_needed_ = 0;
  unsigned char lowest_next_ = 0x80;  // the range of the next continuation byte
  unsigned char highest_next_ = 0xBF;
};

/// Decodes the bytes of a name in one code page into the characters that a
/// page or a record shows, one byte at a time, with a character that runs
/// across calls decoded as one: a single-byte code page through its table,
/// UTF-8 as Utf8Decoder does (a raw code page is read as UTF-8), a
/// double-byte code page pair by pair as Python's codecs decode it with
/// errors="replace". A C1 control (U+0080 to U+009F), which a browser would
/// show as a windows-1252 character, and a NUL, which no name can hold, are
/// REPLACEMENT_CHARACTER.
class CharacterDecoder {
 public:
  explicit CharacterDecoder(const CodePage& code_page) : code_page_(code_page) {}

  /// The characters that `byte`, the next byte of the name, completes.
  DecodedCharacters take(unsigned char byte);

  /// Ends the name: a REPLACEMENT_CHARACTER when a character is left open.
  std::optional<char32_t> finish();

  /// True while a character is open.
  bool in_sequence() const { return lead_ != 0 || utf8_.in_sequence(); }

 private:
  DecodedCharacters take_double_byte(unsigned char byte);
  DecodedCharacters start_double_byte(unsigned char byte);

  CodePage code_page_;
  Utf8Decoder utf8_;
  unsigned char lead_ = 0;  // the open lead byte of a double-byte code page, or 0
};

/// Turns the bytes of a name, read in its code page (through CharacterDecoder
/// where a character may be more than one byte), into page text: ASCII as it
/// is but for &, < and > (written as &amp;, &lt; and &gt;), every other
/// character as a decimal reference such as &#233;, but for U+0080..U+009F,
/// which browsers would show as windows-1252 characters, and NUL, written as
/// &#65533;. A raw code page leaves bytes 0x80 to 0xFF as they are. A name
/// may come in pieces: the text is the same wherever they split it.
class NameDecoder {
 public:
  explicit NameDecoder(const CodePage& code_page);

  /// The most page text that one byte of a name gives: a replacement for the
  /// sequence it broke, then its own replacement.
  static constexpr std::size_t MOST_TEXT_PER_BYTE = 16;
  /// How far past the end of its text `decode` may store bytes.
  static constexpr std::size_t TEXT_SLACK = 8;

  /// Writes the page text of [in, end), the next bytes of the name, to `out`,
  /// which has room for MOST_TEXT_PER_BYTE bytes for each of them and
  /// TEXT_SLACK more; yields the end of the text.
  char* decode(const char* in, const char* end, char* out);

  /// The page text of `piece`, the next bytes of the name.
  std::string decode(std::string_view piece);

  /// Ends the name: the page text of a sequence left open, else nothing.
  std::string_view finish();

 private:
  char* decode_byte(unsigned char byte, char* out);
  char* write_character(char32_t character, char* out) const;
  char* write_whole_characters(const unsigned char*& p, const unsigned char* stop, char* out) const;

  /// The page text of one byte: empty for an ASCII byte that is written as
  /// it is. "&#65533;" is the longest.
  struct ByteText {
    char text[8];
    unsigned char size;
  };

  bool multibyte_;  // a character may be more than one byte: UTF-8 or a double-byte page
  CharacterDecoder characters_;
  ByteText byte_texts_[256];
  const DoubleByteCodePage* double_byte_;  // the table of a double-byte page, else nullptr
  std::vector<ByteText> pair_texts_;       // the page text of each of its pairs, as its pairs
};

/// The markup that a name byte is written as when it would read as markup
/// itself: &amp;, &lt; or &gt; for &, < or >; empty for every other byte.
constexpr std::string_view markup_for(char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return {};
  }
}

/// The page text of a title given in UTF-8: decoded as a UTF-8 name is, with
/// each CR and LF written as a space, so that it keeps to its line.
std::string title_page_text(std::string_view title);

#endif  // CDLISTPAGE_CODE_PAGE_H_
