#include "text/code_page.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_search.h"

namespace {

bool equals_ignoring_case(std::string_view text, std::string_view lower_case) {
  return std::equal(
      text.begin(), text.end(), lower_case.begin(), lower_case.end(),
      [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower; });
}

/// The table of `pages` whose number is `number`, nullptr for none.
template <typename Table>
const Table* find_numbered(const Table* pages, std::size_t count, std::string_view number) {
  const Table* const end = pages + count;
  const Table* const found = std::find_if(
      pages, end, [number](const Table& page) { return std::to_string(page.number) == number; });
  return found == end ? nullptr : found;
}

/// A browser reads a reference to U+0080..U+009F as the windows-1252
/// character of that byte (&#128; shows as the euro sign), so these control
/// characters are written as the replacement character instead. The code page
/// tables hold none of them.
bool is_c1_control(char32_t character) {
  return character >= 0x80 && character <= 0x9F;
}

constexpr std::string_view REPLACEMENT_TEXT = "&#65533;";

/// Writes the reference "&#N;" for `character` to `out`; yields its end.
char* write_reference(char32_t character, char* out) {
  char digits[8];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + character % 10);
    character /= 10;
  } while (character != 0);
  const auto size = static_cast<std::size_t>(digits + sizeof digits - first);
  *out++ = '&';
  *out++ = '#';
  std::memcpy(out, first, size);
  out += size;
  *out++ = ';';
  return out;
}

}  // namespace

std::optional<CodePage> find_code_page(std::string_view name) {
  if (equals_ignoring_case(name, "raw")) return CodePage{CodePage::Kind::raw, nullptr};
  // 65001 is what chcp shows on a UTF-8 console.
  if (equals_ignoring_case(name, "utf-8") || equals_ignoring_case(name, "utf8") ||
      name == "65001" || equals_ignoring_case(name, "cp65001")) {
    return CodePage{CodePage::Kind::utf8, nullptr};
  }
  std::string_view number = name;
  if (number.size() >= 2 && equals_ignoring_case(number.substr(0, 2), "cp")) {
    number.remove_prefix(2);
  }
  if (const SingleByteCodePage* page =
          find_numbered(SINGLE_BYTE_CODE_PAGES, SINGLE_BYTE_CODE_PAGE_COUNT, number)) {
    return CodePage{CodePage::Kind::single_byte, page, nullptr};
  }
  if (const DoubleByteCodePage* page =
          find_numbered(DOUBLE_BYTE_CODE_PAGES, DOUBLE_BYTE_CODE_PAGE_COUNT, number)) {
    return CodePage{CodePage::Kind::double_byte, nullptr, page};
  }
  return std::nullopt;
}

std::string known_code_page_names() {
  std::string names = "raw (the default), utf-8";
  for (std::size_t i = 0; i < SINGLE_BYTE_CODE_PAGE_COUNT; ++i) {
    names += ", " + std::to_string(SINGLE_BYTE_CODE_PAGES[i].number);
  }
  for (std::size_t i = 0; i < DOUBLE_BYTE_CODE_PAGE_COUNT; ++i) {
    names += ", " + std::to_string(DOUBLE_BYTE_CODE_PAGES[i].number);
  }
  return names;
}

Utf8Decoder::Characters Utf8Decoder::take(unsigned char byte) {
  if (bytes_needed_ == 0) return start(byte);
  if (byte < lowest_next_ || byte > highest_next_) {
    *this = Utf8Decoder();
    const Characters own = start(byte);
    return {{REPLACEMENT_CHARACTER, own.characters[0]}, 1 + own.count};
  }
  lowest_next_ = 0x80;
  highest_next_ = 0xBF;
  character_ = (character_ << 6) | (byte & 0x3F);
  if (--bytes_needed_ > 0) return {{}, 0};
  return {{character_}, 1};
}

Utf8Decoder::Characters Utf8Decoder::start(unsigned char byte) {
  if (byte < 0x80) return {{byte}, 1};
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

DecodedCharacters CharacterDecoder::take(unsigned char byte) {
  if (byte == 0 && !in_sequence()) return {{REPLACEMENT_CHARACTER}, 1};  // no name holds a NUL
  switch (code_page_.kind) {
    case CodePage::Kind::single_byte:
      return {{byte < 0x80 ? char32_t{byte} : code_page_.single_byte->high_bytes[byte - 0x80]}, 1};
    case CodePage::Kind::double_byte:
      return take_double_byte(byte);
    default: {
      DecodedCharacters decoded = utf8_.take(byte);
      for (int i = 0; i < decoded.count; ++i) {
        if (is_c1_control(decoded.characters[i]) || decoded.characters[i] == 0) {
          decoded.characters[i] = REPLACEMENT_CHARACTER;
        }
      }
      return decoded;
    }
  }
}

std::optional<char32_t> CharacterDecoder::finish() {
  if (lead_ == 0) return utf8_.finish();
  lead_ = 0;
  return REPLACEMENT_CHARACTER;
}

DecodedCharacters CharacterDecoder::take_double_byte(unsigned char byte) {
  if (lead_ == 0) return start_double_byte(byte);
  const DoubleByteCodePage& page = *code_page_.double_byte;
  const LeadByte& lead = page.leads[lead_ - 0x80];
  lead_ = 0;
  // Unsigned, so that a byte below the lead byte's range falls beyond it too.
  const unsigned second = static_cast<unsigned>(byte) - lead.first_second;
  if (second < lead.second_count) {
    const char32_t character = page.pairs[lead.offset + second];
    if (character != REPLACEMENT_CHARACTER) return {{character}, 1};
  }
  // The lead byte alone means nothing; the byte after it is read afresh.
  const DecodedCharacters own = start_double_byte(byte);
  return {{REPLACEMENT_CHARACTER, own.characters[0]}, 1 + own.count};
}

DecodedCharacters CharacterDecoder::start_double_byte(unsigned char byte) {
  if (byte < 0x80) return {{byte == 0 ? REPLACEMENT_CHARACTER : char32_t{byte}}, 1};
  const DoubleByteCodePage& page = *code_page_.double_byte;
  if (page.leads[byte - 0x80].second_count == 0) return {{page.high_bytes[byte - 0x80]}, 1};
  lead_ = byte;
  return {{}, 0};
}

NameDecoder::NameDecoder(const CodePage& code_page)
    : multibyte_(code_page.kind == CodePage::Kind::utf8 ||
                 code_page.kind == CodePage::Kind::double_byte),
      characters_(code_page),
      byte_texts_(),
      double_byte_(code_page.double_byte) {
  const auto set_text = [this](unsigned char byte, std::string_view text) {
    std::memcpy(byte_texts_[byte].text, text.data(), text.size());
    byte_texts_[byte].size = static_cast<unsigned char>(text.size());
  };
  for (char special : {'&', '<', '>'}) set_text(special, markup_for(special));
  set_text(0, REPLACEMENT_TEXT);  // a NUL, which no name can hold
  const auto set_reference = [](char32_t character, ByteText& text) {
    text.size = static_cast<unsigned char>(write_reference(character, text.text) -
                                           text.text);  // at most "&#65535;"
  };
  if (code_page.kind == CodePage::Kind::single_byte) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      set_reference(code_page.single_byte->high_bytes[byte - 0x80], byte_texts_[byte]);
    }
  }
  // A double-byte page's single bytes and pairs have their text ready, as
  // most of the bytes of its names are theirs; a pair that means nothing has
  // none, and goes through characters_, as do a UTF-8 page's high bytes. A
  // raw page leaves high bytes as they are.
  if (code_page.kind != CodePage::Kind::double_byte) return;
  std::size_t pair_count = 0;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const LeadByte& lead = double_byte_->leads[byte - 0x80];
    if (lead.second_count == 0)
      set_reference(double_byte_->high_bytes[byte - 0x80], byte_texts_[byte]);
    pair_count = std::max<std::size_t>(pair_count, lead.offset + lead.second_count);
  }
  pair_texts_.resize(pair_count);
  for (std::size_t pair = 0; pair < pair_count; ++pair) {
    const char32_t character = double_byte_->pairs[pair];
    if (character != REPLACEMENT_CHARACTER) set_reference(character, pair_texts_[pair]);
  }
}

char* NameDecoder::decode(const char* in, const char* const end, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const auto* const stop = reinterpret_cast<const unsigned char*>(end);
  while (p != stop) {
    if (double_byte_ && *p >= 0x80 && !characters_.in_sequence()) {
      const unsigned char* const run = p;
      out = write_whole_characters(p, stop, out);
      if (p != run) continue;
    }
    if (multibyte_ && (characters_.in_sequence() || *p >= 0x80)) {
      out = decode_byte(*p++, out);
      continue;
    }
    // Names are mostly plain ASCII: 8 bytes at a time are copied as they are
    // searched, and the copy is cut where the first byte to write as text is.
    while (stop - p >= 8) {
      std::memcpy(out, p, 8);
      const int plain = bytes_before_markup_nul_or_high(reinterpret_cast<const char*>(p));
      p += plain;
      out += plain;
      if (plain != 8) break;
    }
    if (p == stop || (multibyte_ && *p >= 0x80)) continue;
    const ByteText& byte_text = byte_texts_[*p++];
    if (byte_text.size == 0) {
      *out++ = static_cast<char>(p[-1]);
    } else {
      std::memcpy(out, byte_text.text, sizeof byte_text.text);
      out += byte_text.size;
    }
  }
  return out;
}

std::string NameDecoder::decode(std::string_view piece) {
  std::string text(MOST_TEXT_PER_BYTE * piece.size() + TEXT_SLACK, '\0');
  char* const end = decode(piece.data(), piece.data() + piece.size(), text.data());
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

std::string_view NameDecoder::finish() {
  return characters_.finish() ? REPLACEMENT_TEXT : std::string_view();
}

char* NameDecoder::decode_byte(unsigned char byte, char* out) {
  const DecodedCharacters decoded = characters_.take(byte);
  for (int i = 0; i < decoded.count; ++i) out = write_character(decoded.characters[i], out);
  return out;
}

/// Writes the ready text of the single bytes and whole pairs of a double-byte
/// page from `p` on, and moves `p` past them; stops at an ASCII byte, and at
/// a lead byte whose pair ends beyond the piece or means nothing, which is
/// left to characters_.
char* NameDecoder::write_whole_characters(const unsigned char*& p, const unsigned char* stop,
                                          char* out) const {
  // Local copies, which the stores to `out` cannot change.
  const LeadByte* const leads = double_byte_->leads;
  const ByteText* const pair_texts = pair_texts_.data();
  const unsigned char* in = p;
  while (in != stop && *in >= 0x80) {
    const LeadByte lead = leads[*in - 0x80];
    const ByteText* text = &byte_texts_[*in];
    if (lead.second_count != 0) {
      if (stop - in < 2) break;
      // Unsigned, so that a byte below the lead byte's range falls beyond it too.
      const unsigned second = static_cast<unsigned>(in[1]) - lead.first_second;
      if (second >= lead.second_count) break;
      text = &pair_texts[lead.offset + second];
      if (text->size == 0) break;
      ++in;
    }
    ++in;
    std::memcpy(out, text->text, sizeof text->text);
    out += text->size;
  }
  p = in;
  return out;
}

char* NameDecoder::write_character(char32_t character, char* out) const {
  if (character < 0x80) {
    const ByteText& byte_text = byte_texts_[character];
    if (byte_text.size == 0) *out++ = static_cast<char>(character);
    return static_cast<char*>(std::memcpy(out, byte_text.text, byte_text.size)) + byte_text.size;
  }
  return write_reference(character, out);
}

std::string title_page_text(std::string_view title) {
  std::string one_line(title);
  std::replace_if(
      one_line.begin(), one_line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  NameDecoder decoder(CodePage{CodePage::Kind::utf8, nullptr});
  return decoder.decode(one_line).append(decoder.finish());
}
