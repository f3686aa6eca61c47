// The search with which the page writer finds the bytes of a name to escape:
// the first of a few bytes in a range. SSE2 on x86-64, where every processor
// has it; a plain loop on other processors. It is inline, as it is called for
// every name with a range of a few dozen bytes.
#ifndef CDLISTPAGE_BYTE_SEARCH_H_
#define CDLISTPAGE_BYTE_SEARCH_H_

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

#endif  // CDLISTPAGE_BYTE_SEARCH_H_
