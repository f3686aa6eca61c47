#include "text/record_text.h"

#include <cstdint>
#include <cstring>

#include "text/code_page.h"
#include "text/utf8_text.h"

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

/// The first byte of [p, end) that is not printable ASCII, or is `a` or `b`;
/// `end` where there is none, as in the usual name. Read a word at a time; a
/// rest shorter than a word is read as the last word of the range where the
/// range has one, else as two overlapping halves of a word where it has 4 to
/// 7 bytes.
const char* skip_plain(const char* p, const char* const end, char a, char b) {
  const char* const begin = p;
  for (; end - p >= 8; p += 8) {
    if (!is_plain_word(load_word(p), a, b)) break;
  }
  if (end - p < 8) {
    if (p == end) return end;
    if (end - begin >= 8) {
      if (is_plain_word(load_word(end - 8), a, b)) return end;
    } else if (end - p >= 4) {
      if (is_plain_word(load_half_word(p) | load_half_word(end - 4) << 32, a, b)) return end;
    }
  }
  while (p != end && is_plain_byte(*p, a, b)) ++p;
  return p;
}

bool is_formula_start(char byte) {
  return byte == '=' || byte == '+' || byte == '-' || byte == '@' || byte == '\t' || byte == '\r';
}

/// Writes `text` to `out`, and yields the end: its runs of printable ASCII
/// other than `a` and `b` as they are, and every other character through
/// `write_character`, a sequence that is not valid UTF-8 as U+FFFD.
template <typename WriteCharacter>
char* write_escaped(std::string_view text, char a, char b, char* out,
                    WriteCharacter write_character) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (;;) {
    const char* const plain_end = skip_plain(p, end, a, b);
    out = copy_text({p, static_cast<std::size_t>(plain_end - p)}, out);
    p = plain_end;
    if (p == end) return out;
    if (static_cast<unsigned char>(*p) < 0x80) {
      out = write_character(static_cast<char32_t>(*p++), out);
      continue;
    }
    // One character beyond ASCII, or the bytes of one that is not valid UTF-8
    // and what breaks it off.
    Utf8Decoder decoder;
    do {
      const Utf8Decoder::Characters decoded = decoder.take(static_cast<unsigned char>(*p++));
      for (int i = 0; i < decoded.count; ++i) out = write_character(decoded.characters[i], out);
    } while (p != end && decoder.in_sequence());
    if (decoder.finish()) out = write_character(REPLACEMENT_CHARACTER, out);
  }
}

/// Whether a character makes a CSV field be in quotes: a comma, a double
/// quote, or a control character (C0, DEL or C1).
bool is_quoted_in_csv(char32_t character) {
  return character == ',' || character == '"' || character < 0x20 ||
         (character >= 0x7F && character <= 0x9F);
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

}  // namespace

char* write_csv_field(std::string_view text, char* out) {
  if (text.empty()) return out;
  const bool formula = is_formula_start(text[0]);
  const char* const end = text.data() + text.size();
  if (skip_plain(text.data(), end, ',', '"') == end) {
    *out = '\'';
    return copy_text(text, out + formula);
  }
  // Written after room for the opening quote, which is taken back where the
  // field turns out to need none.
  bool quoted = false;
  out[1] = '\'';
  char* field_end =
      write_escaped(text, ',', '"', out + 1 + formula, [&quoted](char32_t c, char* at) {
        if (is_quoted_in_csv(c)) quoted = true;
        if (c == '"') *at++ = '"';
        return write_utf8(c, at);
      });
  if (!quoted) {
    std::memmove(out, out + 1, static_cast<std::size_t>(field_end - out - 1));
    return field_end - 1;
  }
  *out = '"';
  *field_end++ = '"';
  return field_end;
}

void append_csv_field(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + csv_field_room(text.size()));
  out.resize(static_cast<std::size_t>(write_csv_field(text, &out[start]) - out.data()));
}

char* write_json_string(std::string_view text, char* out) {
  *out++ = '"';
  out = write_escaped(text, '"', '\\', out, write_json_character);
  *out++ = '"';
  return out;
}

void append_json_string(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + json_string_room(text.size()));
  out.resize(static_cast<std::size_t>(write_json_string(text, &out[start]) - out.data()));
}

char* write_grouped_number(std::uint64_t number, char* out) {
  char digits[32];
  char* first = digits + sizeof digits;
  for (int written = 0;; ++written) {
    if (written != 0 && written % 3 == 0) *--first = ',';
    *--first = static_cast<char>('0' + number % 10);
    number /= 10;
    if (number == 0) break;
  }
  return copy_text({first, static_cast<std::size_t>(digits + sizeof digits - first)}, out);
}
