#include "platform/byte_search.h"

#include <algorithm>

namespace {

#if defined(__SSE2__)
/// The bytes that one pass over blocks looks for, as blocks of 16.
struct MarkedBytes {
  __m128i also, watch, counted;
};

/// The marks of the 16 bytes at `p`; a byte that is `watch` sets bytes of
/// `watched`, and each that is `counted` takes one from its byte of `counts`.
std::uint64_t marks_in_16(const char* p, const MarkedBytes& bytes, __m128i& watched,
                          __m128i& counts) {
  const __m128i block = byte_search::load_block(p);
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  watched = _mm_or_si128(watched, _mm_cmpeq_epi8(block, bytes.watch));
  counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(block, bytes.counted));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(block, bytes.also))));
}

/// The sum of the 16 byte counts of `counts`.
std::size_t sum_of_counts(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
}
#endif

}  // namespace

bool mark_control_bytes(const char* p, std::size_t blocks, char also, char watch, char counted,
                        std::uint64_t* marks, std::size_t& count) {
  count = 0;
#if defined(__SSE2__)
  const MarkedBytes bytes{_mm_set1_epi8(also), _mm_set1_epi8(watch), _mm_set1_epi8(counted)};
  __m128i watched = _mm_setzero_si128();
  // Each byte of `counts` takes at most 4 from a block of 64: the counts are
  // summed before 63 blocks could make one of them wrap.
  constexpr std::size_t BLOCKS_PER_SUM = 63;
  for (std::size_t block = 0; block != blocks;) {
    __m128i counts = _mm_setzero_si128();
    for (const std::size_t last = std::min(blocks, block + BLOCKS_PER_SUM); block != last;
         ++block, p += 64) {
      marks[block] = marks_in_16(p, bytes, watched, counts) |
                     marks_in_16(p + 16, bytes, watched, counts) << 16 |
                     marks_in_16(p + 32, bytes, watched, counts) << 32 |
                     marks_in_16(p + 48, bytes, watched, counts) << 48;
    }
    count += sum_of_counts(counts);
  }
  return _mm_movemask_epi8(watched) != 0;
#else
  bool watched = false;
  for (std::size_t block = 0; block != blocks; ++block) {
    std::uint64_t found = 0;
    for (unsigned bit = 0; bit != 64; ++bit, ++p) {
      const bool mark = static_cast<unsigned char>(*p) < 0x20 || *p == also;
      found |= std::uint64_t{mark} << bit;
      watched = watched || *p == watch;
      count += *p == counted;
    }
    marks[block] = found;
  }
  return watched;
#endif
}
