#include "text/utf16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "text/code_page.h"
#include "text/utf8_text.h"

namespace {

bool is_high_surrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

#if defined(__SSE2__)
/// Writes the 16 code units at `in` as 16 bytes to `out` when all of them are
/// ASCII, as most of a listing is; false, with nothing written, otherwise.
bool decode_ascii_block(const char* in, bool big_endian, char* out) {
  __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
  if (big_endian) {
    first = _mm_or_si128(_mm_slli_epi16(first, 8), _mm_srli_epi16(first, 8));
    second = _mm_or_si128(_mm_slli_epi16(second, 8), _mm_srli_epi16(second, 8));
  }
  const __m128i beyond_ascii = _mm_and_si128(_mm_or_si128(first, second), _mm_set1_epi16(-0x80));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond_ascii, _mm_setzero_si128())) != 0xFFFF) {
    return false;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
  return true;
}
#endif

}  // namespace

char* Utf16Decoder::decode(const char*& in, const char* const in_end, char* out,
                           char* const out_end) {
  const auto unit_at = [this](const char* p) {
    const unsigned first = static_cast<unsigned char>(p[0]),
                   second = static_cast<unsigned char>(p[1]);
    return big_endian_ ? (first << 8) | second : first | (second << 8);
  };
  if (odd_byte_ >= 0 && in != in_end && out_end - out >= static_cast<std::ptrdiff_t>(STEP_ROOM)) {
    const char pair[2] = {static_cast<char>(odd_byte_), *in++};
    odd_byte_ = -1;
    out = decode_unit(unit_at(pair), out);
  }
  while (in_end - in >= 2 && out_end - out >= static_cast<std::ptrdiff_t>(STEP_ROOM)) {
#if defined(__SSE2__)
    if (high_ == 0 && in_end - in >= 32 && decode_ascii_block(in, big_endian_, out)) {
      in += 32;
      out += 16;
      continue;
    }
#endif
    out = decode_unit(unit_at(in), out);
    in += 2;
  }
  if (in_end - in == 1 && odd_byte_ < 0) odd_byte_ = static_cast<unsigned char>(*in++);
  return out;
}

char* Utf16Decoder::decode_unit(unsigned unit, char* out) {
  if (high_ != 0) {
    if (is_low_surrogate(unit)) {
      const char32_t character = 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00);
      high_ = 0;
      return write_utf8(character, out);
    }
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
