#include "text/record_text.h"

#include <cstdint>
#include <cstring>

#include "text/code_page.h"

namespace {

constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

/// Whether each of the 8 bytes of `word` is printable ASCII (0x20 to 0x7E)
/// and none is `a` or `b`. Each test leaves the high bit of a byte set where
/// the byte passes, without a carry into the next byte.
bool is_plain_word(std::uint64_t word, char a, char b) {
  const std::uint64_t low = word & ~HIGH_BITS;
  const std::uint64_t printable = (low + (0x80 - 0x20) * EACH_BYTE)  // at least 0x20
                                  & ~(low + EACH_BYTE)               // not 0x7F
                                  & ~word;                           // below 0x80
  const std::uint64_t from_a = word ^ (static_cast<unsigned char>(a) * EACH_BYTE);
  const std::uint64_t from_b = word ^ (static_cast<unsigned char>(b) * EACH_BYTE);
  const std::uint64_t not_a = ((from_a & ~HIGH_BITS) + ~HIGH_BITS) | from_a;  // nonzero bytes
  const std::uint64_t not_b = ((from_b & ~HIGH_BITS) + ~HIGH_BITS) | from_b;
  return (printable & not_a & not_b & HIGH_BITS) == HIGH_BITS;
}

bool is_plain_byte(char byte, char a, char b) {
  return byte >= 0x20 && byte < 0x7F && byte != a && byte != b;
}

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::uint64_t load_half_word(const char* p) {
  std::uint32_t half;
  std::memcpy(&half, p, sizeof half);
  return half;
}

/// Whether every byte of `text` is printable ASCII other than `a` and `b`:
/// the text that needs no escaping. Read a word at a time, the last word
/// overlapping the one before; a text of 4 to 7 bytes as two overlapping
/// halves of one word.
bool is_plain(std::string_view text, char a, char b) {
  const char* p = text.data();
  const std::size_t size = text.size();
  if (size >= 8) {
    const char* const last = p + size - 8;
    for (; p < last; p += 8) {
      if (!is_plain_word(load_word(p), a, b)) return false;
    }
    return is_plain_word(load_word(last), a, b);
  }
  if (size >= 4) {
    return is_plain_word(load_half_word(p) | load_half_word(p + size - 4) << 32, a, b);
  }
  for (char byte : text) {
    if (!is_plain_byte(byte, a, b)) return false;
  }
  return true;
}

bool is_formula_start(char byte) {
  return byte == '=' || byte == '+' || byte == '-' || byte == '@' || byte == '\t' || byte == '\r';
}

/// Whether a CSV field must be in quotes: it holds a comma, a double quote or
/// a control character (C0, DEL, or U+0080 to U+009F, which UTF-8 writes as
/// C2 80 to C2 9F).
bool needs_quotes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F || byte == ',' || byte == '"') return true;
    if (byte == 0xC2 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
      return true;
    }
  }
  return false;
}

/// Writes each character of `text` through `write_character`, and each
/// sequence in it that is not valid UTF-8 as U+FFFD; yields the end.
template <typename WriteCharacter>
char* write_characters(std::string_view text, char* out, WriteCharacter write_character) {
  Utf8Decoder decoder;
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x80 && !decoder.in_sequence()) {
      out = write_character(static_cast<char32_t>(byte), out);
      continue;
    }
    const Utf8Decoder::Characters decoded = decoder.take(static_cast<unsigned char>(byte));
    for (int i = 0; i < decoded.count; ++i) out = write_character(decoded.characters[i], out);
  }
  if (decoder.finish()) out = write_character(REPLACEMENT_CHARACTER, out);
  return out;
}

/// Writes `character` of a CSV field in quotes, a double quote doubled.
char* write_csv_character(char32_t character, char* out) {
  if (character == '"') *out++ = '"';
  return write_utf8(character, out);
}

/// Writes `character` of a JSON string, escaped where it must or should be.
char* write_json_character(char32_t character, char* out) {
  const auto escape = [out](char letter) {
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
  };
  switch (character) {
    case '"':
      return escape('"');
    case '\\':
      return escape('\\');
    case '\b':
      return escape('b');
    case '\f':
      return escape('f');
    case '\n':
      return escape('n');
    case '\r':
      return escape('r');
    case '\t':
      return escape('t');
    default:
      break;
  }
  if (character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 ||
      character == 0x2029) {
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    out = copy_text("\\u", out);
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = HEX_DIGITS[(character >> shift) & 0xF];
    return out;
  }
  return write_utf8(character, out);
}

/// Writes the two digits of `value`, which is below 100.
char* write_two_digits(int value, char* out) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

}  // namespace

char* write_csv_field(std::string_view text, char* out) {
  if (text.empty()) return out;
  const bool formula = is_formula_start(text[0]);
  if (is_plain(text, ',', '"')) {
    *out = '\'';
    return copy_text(text, out + formula);
  }
  const bool quoted = needs_quotes(text);
  if (quoted) *out++ = '"';
  if (formula) *out++ = '\'';
  out = write_characters(text, out, write_csv_character);
  if (quoted) *out++ = '"';
  return out;
}

void append_csv_field(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + csv_field_room(text.size()));
  out.resize(static_cast<std::size_t>(write_csv_field(text, &out[start]) - out.data()));
}

char* write_json_string(std::string_view text, char* out) {
  *out++ = '"';
  out = is_plain(text, '"', '\\') ? copy_text(text, out)
                                  : write_characters(text, out, write_json_character);
  *out++ = '"';
  return out;
}

void append_json_string(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + json_string_room(text.size()));
  out.resize(static_cast<std::size_t>(write_json_string(text, &out[start]) - out.data()));
}

std::string_view entry_type_name(EntryType type) {
  switch (type) {
    case EntryType::folder:
      return "folder";
    case EntryType::link:
      return "link";
    case EntryType::file:
      break;
  }
  return "file";
}

char* write_timestamp(const Timestamp& time, char* out) {
  out = write_two_digits(time.year / 100 % 100, out);
  out = write_two_digits(time.year % 100, out);
  *out++ = '-';
  out = write_two_digits(time.month % 100, out);
  *out++ = '-';
  out = write_two_digits(time.day % 100, out);
  *out++ = 'T';
  out = write_two_digits(time.hour % 100, out);
  *out++ = ':';
  return write_two_digits(time.minute % 100, out);
}

char* write_utf8(char32_t character, char* out) {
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
