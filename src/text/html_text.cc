#include "text/html_text.h"

#include <cstring>

#include "platform/byte_search.h"
#include "text/code_page.h"
#include "text/utf8_text.h"

namespace {

/// Writes the markup or control picture of `byte`, one that html_text_copy
/// does not copy as it is; yields the end of what it wrote.
char* write_special(unsigned char byte, char* out) {
  const std::string_view markup = markup_for(static_cast<char>(byte));
  if (!markup.empty()) {
    std::memcpy(out, markup.data(), markup.size());
    return out + markup.size();
  }
  // U+2400 + byte for the C0 controls, U+2421 for DEL: E2 90 80 to E2 90 A1.
  const unsigned picture = byte == 0x7F ? 0x21 : byte;
  out[0] = '\xE2';
  out[1] = '\x90';
  out[2] = static_cast<char>(0x80 + picture);
  return out + 3;
}

bool is_special(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || !markup_for(static_cast<char>(byte)).empty();
}

/// Writes one ASCII character, or its markup or control picture.
char* write_ascii(unsigned char byte, char* out) {
  if (is_special(byte)) return write_special(byte, out);
  *out++ = static_cast<char>(byte);
  return out;
}

/// Copies the bytes beyond ASCII from `in` on, up to the next ASCII byte that
/// no open sequence takes, each sequence that is not valid UTF-8 written as
/// U+FFFD; yields the end of what it wrote and moves `in` past what it read.
char* copy_beyond_ascii(const char*& in, const char* end, char* out) {
  Utf8Decoder decoder;
  for (; in != end; ++in) {
    const auto byte = static_cast<unsigned char>(*in);
    if (byte < 0x80 && !decoder.in_sequence()) return out;
    const Utf8Decoder::Characters decoded = decoder.take(byte);
    for (int i = 0; i < decoded.count; ++i) {
      const char32_t character = decoded.characters[i];
      out = character < 0x80 ? write_ascii(static_cast<unsigned char>(character), out)
                             : write_utf8(character, out);
    }
  }
  if (decoder.finish()) out = write_utf8(REPLACEMENT_CHARACTER, out);
  return out;
}

}  // namespace

char* html_text_copy(std::string_view text, char* out) {
  const char* in = text.data();
  const char* const end = in + text.size();
  // 16 bytes at a time: each block is stored as it is, and the part from its
  // first special byte on is written again.
  while (end - in >= 16) {
    std::memcpy(out, in, 16);
    const unsigned special = markup_control_or_high_bits(in);
    if (special == 0) {
      in += 16;
      out += 16;
      continue;
    }
    const unsigned plain = static_cast<unsigned>(__builtin_ctz(special));
    in += plain;
    out += plain;
    if (static_cast<unsigned char>(*in) >= 0x80) {
      out = copy_beyond_ascii(in, end, out);
    } else {
      out = write_special(static_cast<unsigned char>(*in++), out);
    }
  }
  while (in != end) {
    const auto byte = static_cast<unsigned char>(*in);
    if (byte >= 0x80) {
      out = copy_beyond_ascii(in, end, out);
    } else {
      out = write_ascii(byte, out);
      ++in;
    }
  }
  return out;
}

std::string html_line_text(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  std::string html(line.size() * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK, '\0');
  html.resize(html_text_copy(line, html.data()) - html.data());
  return html;
}
