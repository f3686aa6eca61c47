/*
 * Turns the bytes of names into HTML text. find_code_page() settles how bytes are read, and a
 * NameDecoder built from that choice keeps a table with the text for each byte that cannot be
 * copied as it is. decode() copies runs of plain bytes and replaces the rest. For UTF-8, high
 * bytes go through a Utf8Decoder, which keeps an unfinished sequence from one piece to the next,
 * so finish() has to follow the last piece of a name.
 */
#include "code_page.h"

#include <algorithm>
#include <cstring>

namespace {

// Only `text` is folded, and only A to Z, so `lower_case` must be given in lower case. Texts of
// different lengths are unequal.
bool equals_ignoring_case(std::string_view text, std::string_view lower_case) {
  return std::equal(
      text.begin(), text.end(), lower_case.begin(), lower_case.end(),
      [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower; });
}

// Takes the number with or without "cp" before it. Numbers are compared as text, so one with a
// leading zero matches nothing.
const SingleByteCodePage* find_single_byte_code_page(std::string_view number) {
  if (number.size() >= 2 && equals_ignoring_case(number.substr(0, 2), "cp")) {
    number.remove_prefix(2);
  }
  const SingleByteCodePage* const end = SINGLE_BYTE_CODE_PAGES + SINGLE_BYTE_CODE_PAGE_COUNT;
  const SingleByteCodePage* const found = std::find_if(
      SINGLE_BYTE_CODE_PAGES, end,
      [number](const SingleByteCodePage& page) { return std::to_string(page.number) == number; });
  return found == end ? nullptr : found;
}

/// A browser reads a reference to U+0080..U+009F as the windows-1252
/// character of that byte (&#128; shows as the euro sign), so these control
/// characters are written as the replacement character instead. The code page
/// tables hold none of them.
bool is_c1_control(char32_t character) {
  return character >= 0x80 && character <= 0x9F;
}

constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

/// True when one of the 8 bytes of `word` is 0x80 or above, or is &, < or >.
bool holds_byte_to_write_as_text(std::uint64_t word) {
  // Taking 1 from a zero byte sets its high bit, and ~x rules out bytes that had that bit already.
  // A borrow can also mark a 0x01 byte next to a zero byte, but only when there is a zero byte, so
  // the answer for the whole word holds.
  const auto holds_zero_byte = [](std::uint64_t x) { return (x - EACH_BYTE) & ~x & HIGH_BITS; };
  // Setting bit 1 turns < (0x3C) into > (0x3E) and leaves > as it is, so one XOR makes either of
  // them a zero byte.
  const std::uint64_t angle_brackets = (word | 2 * EACH_BYTE) ^ ('>' * EACH_BYTE);  // < is > - 2
  return (word & HIGH_BITS) || holds_zero_byte(word ^ ('&' * EACH_BYTE)) ||
         holds_zero_byte(angle_brackets);
}

/// Appends the reference "&#N;" for `character` to `text`.
void append_reference(char32_t character, std::string& text) {
  // Filled from the end, as the lowest digit comes first. The largest code point, 1114111, takes 7
  // digits.
  char digits[8];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + character % 10);
    character /= 10;
  } while (character != 0);
  text += "&#";
  text.append(first, static_cast<std::size_t>(digits + sizeof digits - first));
  text += ';';
}

}  // namespace

std::optional<CodePage> find_code_page(std::string_view name) {
  if (equals_ignoring_case(name, "raw")) return CodePage{CodePage::Kind::raw, nullptr};
  if (equals_ignoring_case(name, "utf-8") || equals_ignoring_case(name, "utf8")) {
    return CodePage{CodePage::Kind::utf8, nullptr};
  }
  if (const SingleByteCodePage* page = find_single_byte_code_page(name)) {
    return CodePage{CodePage::Kind::single_byte, page};
  }
  return std::nullopt;
}

std::string known_code_page_names() {
  std::string names = "raw (the default), utf-8";
  for (std::size_t i = 0; i < SINGLE_BYTE_CODE_PAGE_COUNT; ++i) {
    names += ", " + std::to_string(SINGLE_BYTE_CODE_PAGES[i].number);
  }
  return names;
}

Utf8Decoder::Characters Utf8Decoder::take(unsigned char byte) {
  if (bytes_needed_ == 0) return start(byte);
  // The byte cannot continue the sequence: the sequence yields one replacement character and the
  // byte is read afresh. After E2 82, the byte 41 yields the replacement character and "A", a
  // count of 2; a byte that opens a new sequence yields a count of 1.
  if (byte < lowest_next_ || byte > highest_next_) {
    *this = Utf8Decoder();
    const Characters own = start(byte);
    return {{REPLACEMENT_CHARACTER, own.characters[0]}, 1 + own.count};
  }
  // A narrowed range holds only for the second byte of a sequence.
  lowest_next_ = 0x80;
  highest_next_ = 0xBF;
  // Each continuation byte adds 6 bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
  character_ = (character_ << 6) | (byte & 0x3F);
  if (--bytes_needed_ > 0) return {{}, 0};
  return {{character_}, 1};
}

Utf8Decoder::Characters Utf8Decoder::start(unsigned char byte) {
  if (byte < 0x80) return {{byte}, 1};
  // C0 and C1 are left out because they could only begin overlong forms of characters below 0x80.
  if (byte >= 0xC2 && byte <= 0xDF) {
    bytes_needed_ = 1;
    character_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    if (byte == 0xE0) lowest_next_ = 0xA0;   // below: overlong
    if (byte == 0xED) highest_next_ = 0x9F;  // above: a surrogate
    bytes_needed_ = 2;
    character_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    if (byte == 0xF0) lowest_next_ = 0x90;   // below: overlong
    if (byte == 0xF4) highest_next_ = 0x8F;  // above: past U+10FFFF
    bytes_needed_ = 3;
    character_ = byte & 0x07;
  } else {
    return {{REPLACEMENT_CHARACTER}, 1};  // a continuation byte, or never in UTF-8
  }
  return {{}, 0};
}

std::optional<char32_t> Utf8Decoder::finish() {
  if (bytes_needed_ == 0) return std::nullopt;
  *this = Utf8Decoder();
  return REPLACEMENT_CHARACTER;
}

NameDecoder::NameDecoder(const CodePage& code_page)
    : utf8_(code_page.kind == CodePage::Kind::utf8), byte_texts_() {
  // A byte whose size stays 0 is copied as it is.
  const auto set_text = [this](unsigned char byte, std::string_view text) {
    std::memcpy(byte_texts_[byte].text, text.data(), text.size());
    byte_texts_[byte].size = static_cast<unsigned char>(text.size());
  };
  set_text('&', "&amp;");
  set_text('<', "&lt;");
  set_text('>', "&gt;");
  if (code_page.kind == CodePage::Kind::raw) return;  // high bytes stay as they are
  std::string reference;
  // For UTF-8 these entries are not written out; their size only makes the plain run in decode()
  // stop at a high byte.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t character =
        utf8_ ? REPLACEMENT_CHARACTER : code_page.single_byte->high_bytes[byte - 0x80];
    reference.clear();
    append_reference(character, reference);
    set_text(static_cast<unsigned char>(byte), reference);
  }
}

// The result points into text_, so it holds only until the next decode() or finish().
std::string_view NameDecoder::decode(std::string_view piece) {
  text_.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const unsigned char* const end = p + piece.size();
  while (p != end) {
    // Within a sequence even an ASCII byte goes to the decoder, which has to see that the sequence
    // broke off.
    if (utf8_ && (utf8_decoder_.in_sequence() || *p >= 0x80)) {
      const Utf8Decoder::Characters decoded = utf8_decoder_.take(*p++);
      for (int i = 0; i < decoded.count; ++i) append_character(decoded.characters[i]);
      continue;
    }
    const unsigned char* const plain = p;
    for (std::uint64_t word; end - p >= 8; p += 8) {  // names are mostly plain ASCII
      std::memcpy(&word, p, sizeof word);
      // The loop below finds the exact byte. With raw names it also passes over high bytes, whose
      // size is 0.
      if (holds_byte_to_write_as_text(word)) break;
    }
    while (p != end && byte_texts_[*p].size == 0) ++p;
    text_.append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(p - plain));
    if (p == end || (utf8_ && *p >= 0x80)) continue;
    const ByteText& byte_text = byte_texts_[*p++];
    text_.append(byte_text.text, byte_text.size);
  }
  return text_;
}

std::string_view NameDecoder::finish() {
  text_.clear();
  if (const std::optional<char32_t> left_open = utf8_decoder_.finish()) {
    append_character(*left_open);
  }
  return text_;
}

void NameDecoder::append_character(char32_t character) {
  if (character < 0x80) {
    const ByteText& byte_text = byte_texts_[character];
    if (byte_text.size == 0) text_ += static_cast<char>(character);
    text_.append(byte_text.text, byte_text.size);
  } else {
    append_reference(is_c1_control(character) ? REPLACEMENT_CHARACTER : character, text_);
  }
}

std::string title_page_text(std::string_view title) {
  std::string one_line(title);
  // Replaced byte for byte, so CR LF becomes two spaces. No UTF-8 sequence is harmed, as its bytes
  // are all 0x80 or above.
  std::replace_if(
      one_line.begin(), one_line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  NameDecoder decoder(CodePage{CodePage::Kind::utf8, nullptr});
  std::string text(decoder.decode(one_line));
  return text.append(decoder.finish());
}
