/*
 * Turns UTF-16 of either byte order into UTF-8, piece by piece. `decode` stops when input or
 * output room runs out, and carries a split unit in `odd_byte_` and an unpaired high surrogate in
 * `high_` to the next call. `finish` must follow the last piece, to write what is still held as
 * U+FFFD and reset both.
 */
#include "text/utf16.h"

#include <cstring>

#include "platform/byte_search.h"
#include "text/code_page.h"
#include "text/utf8_text.h"

namespace {

bool is_high_surrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

unsigned unit_at(const char* p, bool big_endian) {
  const unsigned first = static_cast<unsigned char>(p[0]),
                 second = static_cast<unsigned char>(p[1]);
  return big_endian ? (first << 8) | second : first | (second << 8);
}

}  // namespace

bool is_surrogate_pair(const char* p, bool big_endian) {
  return is_high_surrogate(unit_at(p, big_endian)) && is_low_surrogate(unit_at(p + 2, big_endian));
}

char* Utf16Decoder::decode(const char*& in, const char* const in_end, char* out,
                           char* const out_end) {
  // Without room the odd byte stays held, and the loop below, with the same room test, cannot
  // start misaligned.
  if (odd_byte_ >= 0 && in != in_end && out_end - out >= static_cast<std::ptrdiff_t>(STEP_ROOM)) {
    const char pair[2] = {static_cast<char>(odd_byte_), *in++};
    odd_byte_ = -1;
    out = decode_unit(unit_at(pair, big_endian_), out);
  }
  while (in_end - in >= 2 && out_end - out >= static_cast<std::ptrdiff_t>(STEP_ROOM)) {
    // A held high surrogate must be settled first, or its U+FFFD would land after these 16
    // characters.
    if (high_ == 0 && in_end - in >= 32 && narrow_ascii_units(in, big_endian_, out)) {
      in += 32;
      out += 16;
      continue;
    }
    out = decode_unit(unit_at(in, big_endian_), out);
    in += 2;
  }
  if (in_end - in == 1 && odd_byte_ < 0) odd_byte_ = static_cast<unsigned char>(*in++);
  return out;
}

char* Utf16Decoder::decode_unit(unsigned unit, char* out) {
  if (high_ != 0) {
    if (is_low_surrogate(unit)) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      const char32_t character = 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00);
      high_ = 0;
      return write_utf8(character, out);
    }
    // The unit that broke the pair is still decoded below, so one call can write two characters.
    high_ = 0;
    out = write_utf8(REPLACEMENT_CHARACTER, out);
  }
  if (is_high_surrogate(unit)) {
    high_ = unit;
    return out;
  }
  return write_utf8(is_low_surrogate(unit) ? REPLACEMENT_CHARACTER : unit, out);
}

char* Utf16Decoder::finish(char* out) {
  if (high_ != 0) out = write_utf8(REPLACEMENT_CHARACTER, out);
  if (odd_byte_ >= 0) out = write_utf8(REPLACEMENT_CHARACTER, out);
  high_ = 0;
  odd_byte_ = -1;
  return out;
}
