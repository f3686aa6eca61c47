// The loops over many bytes at once, the one place for the processor's own
// instructions: SSE2 on x86-64, where every processor has it; a plain loop on
// other processors. The search with which the page writer finds the bytes of
// a name to escape, the first of a few bytes in a range, is inline, as it is
// called for every name with a range of a few dozen bytes; the marking of a
// chunk's stop bytes, and the reading of those marks, serve the stop index.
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

/// Marks, in `blocks` blocks of 64 bytes from `p`, each byte below 0x20 and
/// each `also`: bit i of `marks[w]` for byte 64 w + i. True when a byte of
/// them is `watch`.
bool mark_control_bytes(const char* p, std::size_t blocks, char also, char watch,
                        std::uint64_t* marks);

/// The bits of the bit array `words` from bit `at` on, at least 57 of them,
/// in the low bits; the word after the one that holds bit `at` is read too.
inline std::uint64_t bits_from(const std::uint64_t* words, std::size_t at) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The eight bytes that begin with the one that holds the bit.
  std::uint64_t near;
  std::memcpy(&near, reinterpret_cast<const unsigned char*>(words) + at / 8, sizeof near);
  return near >> (at % 8);
#else
  const std::size_t word = at / 64, bit = at % 64;
  return bit == 0 ? words[word] : words[word] >> bit | words[word + 1] << (64 - bit);
#endif
}

#endif  // CDLISTPAGE_BYTE_SEARCH_H_
