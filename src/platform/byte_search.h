// The loops over many bytes at once, the one place for the processor's own
// instructions: SSE2 on x86-64, where every processor has it; a plain loop on
// other processors. The search with which the page writer finds the bytes of
// a name to escape, the first of a few bytes in a range, is inline, as it is
// called for every name with a range of a few dozen bytes; the marking of a
// chunk's stop bytes, and the reading of those marks, serve the stop index;
// the marks of the blanks at the front of an ls -lR line, its words.
#ifndef CDLISTPAGE_BYTE_SEARCH_H_
#define CDLISTPAGE_BYTE_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_search {

inline const char* find_byte_by_byte(const char* p, const char* end, char a, char b, char c) {
  while (p != end && *p != a && *p != b && *p != c) ++p;
  return p;
}

#if defined(__SSE2__)
/// The 16 bytes at `p`.
inline __m128i load_block(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

/// One bit for each of the 16 bytes of `block` that is `a`, `b` or `c`.
inline unsigned matches_in_block(__m128i block, __m128i a, __m128i b, __m128i c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b)), _mm_cmpeq_epi8(block, c))));
}

/// One bit for each of the 16 bytes at `p` that is `a`, `b` or `c`.
inline unsigned matches(const char* p, __m128i a, __m128i b, __m128i c) {
  return matches_in_block(load_block(p), a, b, c);
}

/// The search 16 bytes at a time, for a range of at least 16 bytes.
inline const char* find_by_blocks(const char* p, const char* end, char a, char b, char c) {
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  // Two blocks at a time, with one test for both.
  for (; end - p >= 32; p += 32) {
    const unsigned found = matches(p, va, vb, vc) | matches(p + 16, va, vb, vc) << 16;
    if (found != 0) return p + __builtin_ctz(found);
  }
  for (; end - p >= 16; p += 16) {
    if (const unsigned found = matches(p, va, vb, vc)) return p + __builtin_ctz(found);
  }
  if (p == end) return end;
  // The last block overlaps the one before, whose bytes were searched already.
  const unsigned found = matches(end - 16, va, vb, vc) >> (16 - (end - p));
  return found ? p + __builtin_ctz(found) : end;
}
#endif

}  // namespace byte_search

/// The first byte in [begin, end) that is `a`, `b` or `c`; `end` when there
/// is none.
inline const char* find_first_of(const char* begin, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
  if (end - begin >= 16) return byte_search::find_by_blocks(begin, end, a, b, c);
#endif
  return byte_search::find_byte_by_byte(begin, end, a, b, c);
}

/// The classes of bytes that the loops over 16 bytes at a time look for:
/// each function yields one bit for each of the 16 bytes at `p` that is of
/// its class, bit i for p[i].
namespace byte_search {

/// One bit for each byte of the 16 at `p` for which `of_class(byte)` holds:
/// the loop of a processor without SSE2.
template <typename OfClass>
unsigned bits_one_by_one(const char* p, OfClass of_class) {
  unsigned bits = 0;
  for (unsigned i = 0; i != 16; ++i)
    bits |= unsigned{of_class(static_cast<unsigned char>(p[i]))} << i;
  return bits;
}

}  // namespace byte_search

#if defined(__SSE2__)
namespace byte_search {

/// &, < and > in `block`: '<' and '>' are the two bytes that are '>' with
/// its bit 1 set.
inline __m128i markup_in_block(__m128i block) {
  return _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('&')),
                      _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(2)), _mm_set1_epi8('>')));
}

}  // namespace byte_search
#endif

/// &, <, > and NUL.
inline unsigned markup_or_nul_bits(const char* p) {
#if defined(__SSE2__)
  const __m128i block = byte_search::load_block(p);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      byte_search::markup_in_block(block), _mm_cmpeq_epi8(block, _mm_setzero_si128()))));
#else
  return byte_search::bits_one_by_one(
      p, [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c == 0; });
#endif
}

/// &, <, >, NUL and every byte from 0x80.
inline unsigned markup_nul_or_high_bits(const char* p) {
#if defined(__SSE2__)
  // NUL and the bytes from 0x80 on are those below 1 as signed bytes.
  const __m128i block = byte_search::load_block(p);
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(byte_search::markup_in_block(block), _mm_cmplt_epi8(block, _mm_set1_epi8(1)))));
#else
  return byte_search::bits_one_by_one(
      p, [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c == 0 || c >= 0x80; });
#endif
}

/// &, <, >, the control bytes (below 0x20, and 0x7F) and every byte from 0x80.
inline unsigned markup_control_or_high_bits(const char* p) {
#if defined(__SSE2__)
  const __m128i block = byte_search::load_block(p);
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  const __m128i del = _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7F));
  return static_cast<unsigned>(_mm_movemask_epi8(block)) |
         static_cast<unsigned>(_mm_movemask_epi8(
             _mm_or_si128(byte_search::markup_in_block(block), _mm_or_si128(control, del))));
#else
  return byte_search::bits_one_by_one(
      p, [](unsigned char c) { return c == '&' || c == '<' || c == '>' || c < 0x20 || c >= 0x7F; });
#endif
}

/// White space: tab, LF, VT, FF, CR and space.
inline unsigned white_space_bits(const char* p) {
#if defined(__SSE2__)
  const __m128i block = byte_search::load_block(p);
  const __m128i tab_to_cr = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(tab_to_cr, _mm_set1_epi8(4)), tab_to_cr),
                   _mm_cmpeq_epi8(block, _mm_set1_epi8(' ')))));
#else
  return byte_search::bits_one_by_one(
      p, [](unsigned char c) { return (c >= '\t' && c <= '\r') || c == ' '; });
#endif
}

/// Blanks: tab, VT, FF and space.
inline unsigned blank_bits(const char* p) {
#if defined(__SSE2__)
  const __m128i block = byte_search::load_block(p);
  const __m128i tab_to_ff = _mm_sub_epi8(block, _mm_set1_epi8('\t'));
  const __m128i lf = _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_andnot_si128(lf, _mm_cmpeq_epi8(_mm_min_epu8(tab_to_ff, _mm_set1_epi8(3)), tab_to_ff)),
      _mm_cmpeq_epi8(block, _mm_set1_epi8(' ')))));
#else
  return byte_search::bits_one_by_one(
      p, [](unsigned char c) { return c == '\t' || c == '\v' || c == '\f' || c == ' '; });
#endif
}

/// ASCII digits.
inline unsigned digit_bits(const char* p) {
#if defined(__SSE2__)
  const __m128i from_zero = _mm_sub_epi8(byte_search::load_block(p), _mm_set1_epi8('0'));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero)));
#else
  return byte_search::bits_one_by_one(p, [](unsigned char c) { return c >= '0' && c <= '9'; });
#endif
}

/// Each byte that is `a`, `b` or `c`.
inline unsigned bits_of(const char* p, char a, char b, char c) {
#if defined(__SSE2__)
  return byte_search::matches(p, _mm_set1_epi8(a), _mm_set1_epi8(b), _mm_set1_epi8(c));
#else
  return byte_search::bits_one_by_one(p, [a, b, c](unsigned char byte) {
    return byte == static_cast<unsigned char>(a) || byte == static_cast<unsigned char>(b) ||
           byte == static_cast<unsigned char>(c);
  });
#endif
}

/// Spaces and tabs, which part the words of an ls -lR line.
inline unsigned space_or_tab_bits(const char* p) {
  return bits_of(p, ' ', '\t', '\t');
}

/// NUL.
inline unsigned nul_bits(const char* p) {
#if defined(__SSE2__)
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(byte_search::load_block(p), _mm_setzero_si128())));
#else
  return byte_search::bits_one_by_one(p, [](unsigned char c) { return c == 0; });
#endif
}

/// Writes the 16 UTF-16 code units at `in` (big- or little-endian) as 16
/// bytes to `out` when all of them are ASCII; false, with nothing written,
/// otherwise.
inline bool narrow_ascii_units(const char* in, bool big_endian, char* out) {
#if defined(__SSE2__)
  __m128i first = byte_search::load_block(in);
  __m128i second = byte_search::load_block(in + 16);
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
#else
  const int low = big_endian ? 1 : 0;
  for (int i = 0; i != 16; ++i) {
    if (in[2 * i + 1 - low] != 0 || static_cast<unsigned char>(in[2 * i + low]) >= 0x80) {
      return false;
    }
  }
  for (int i = 0; i != 16; ++i) out[i] = in[2 * i + low];
  return true;
#endif
}

namespace byte_search {

constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

/// The high bit of each byte of `x` that is 0.
inline std::uint64_t zero_bytes(std::uint64_t x) {
  return ~(((x & ~HIGH_BITS) + ~HIGH_BITS) | x) & HIGH_BITS;
}

}  // namespace byte_search

/// True where no byte in [begin, end) is NUL or from 0x80 on: the bytes
/// tested 8 at a time as one word, the last 8 of a range of at least 8 as a
/// word that may overlap the one before.
inline bool is_ascii_without_nul(const char* begin, const char* end) {
  using byte_search::HIGH_BITS;
  using byte_search::zero_bytes;
  const auto fails = [](const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return ((word & HIGH_BITS) | zero_bytes(word)) != 0;
  };
  if (end - begin < 8) {
    for (; begin != end; ++begin) {
      if (*begin == '\0' || static_cast<unsigned char>(*begin) >= 0x80) return false;
    }
    return true;
  }
  for (; end - begin > 8; begin += 8) {
    if (fails(begin)) return false;
  }
  return !fails(end - 8);
}

namespace byte_search {

/// How many bytes of [begin, end) come before the first that `stops` finds:
/// words of 8 bytes that `word_stops` passes are skipped whole, then the
/// bytes one by one.
template <typename WordStops, typename Stops>
std::size_t run_before(const char* begin, const char* end, WordStops word_stops, Stops stops) {
  const char* p = begin;
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if (word_stops(word)) break;
  }
  while (p != end && !stops(static_cast<unsigned char>(*p))) ++p;
  return static_cast<std::size_t>(p - begin);
}

}  // namespace byte_search

/// How many bytes of [begin, end) come before the first from 0x80 on.
/// Tested 8 at a time.
inline std::size_t ascii_run(const char* begin, const char* end) {
  return byte_search::run_before(
      begin, end, [](std::uint64_t word) { return (word & byte_search::HIGH_BITS) != 0; },
      [](unsigned char c) { return c >= 0x80; });
}

/// How many bytes of [begin, end) come before the first that is NUL or from
/// 0x80 on: the run that every code page reads as it is. Tested 8 at a time.
inline std::size_t plain_ascii_run(const char* begin, const char* end) {
  using byte_search::HIGH_BITS;
  using byte_search::zero_bytes;
  return byte_search::run_before(
      begin, end, [](std::uint64_t word) { return ((word & HIGH_BITS) | zero_bytes(word)) != 0; },
      [](unsigned char c) { return c == 0 || c >= 0x80; });
}

/// How many of the 8 bytes at `p` come before the first that is &, <, >, NUL
/// or from 0x80 on; 8 where none is. The bytes are tested as one word.
inline int bytes_before_markup_nul_or_high(const char* p) {
  using byte_search::EACH_BYTE;
  using byte_search::zero_bytes;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t angle_brackets = (word | 2 * EACH_BYTE) ^ ('>' * EACH_BYTE);  // < is > - 2
  const std::uint64_t found = (word & byte_search::HIGH_BITS) |
                              zero_bytes(word ^ ('&' * EACH_BYTE)) | zero_bytes(angle_brackets) |
                              zero_bytes(word);
  if (found == 0) return 8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_clzll(found) / 8;
#else
  return __builtin_ctzll(found) / 8;
#endif
}

/// Marks, in `blocks` blocks of 64 bytes from `p`, each byte below 0x20 and
/// each `also`: bit i of `marks[w]` for byte 64 w + i; counts in `count` the
/// bytes of them that are `counted`. True when a byte of them is `watch`.
bool mark_control_bytes(const char* p, std::size_t blocks, char also, char watch, char counted,
                        std::uint64_t* marks, std::size_t& count);

/// The bits of the bit array `words` from bit `at` on, at least 57 of them,
/// in the low bits; the word after the one that holds bit `at` is read too.
inline std::uint64_t bits_from(const std::uint64_t* words, std::size_t at) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The eight bytes that begin with the one that holds the bit.
  std::uint64_t from_at;
  std::memcpy(&from_at, reinterpret_cast<const unsigned char*>(words) + at / 8, sizeof from_at);
  return from_at >> (at % 8);
#else
  const std::size_t word = at / 64, bit = at % 64;
  return bit == 0 ? words[word] : words[word] >> bit | words[word + 1] << (64 - bit);
#endif
}

#endif  // CDLISTPAGE_BYTE_SEARCH_H_
