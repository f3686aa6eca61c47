#include "platform/byte_search.h"

namespace {

#if defined(__SSE2__)
/// The marks of the 16 bytes at `p`; a byte that is `watch` sets bytes of
/// `watched`.
std::uint64_t marks_in_16(const char* p, __m128i also, __m128i watch, __m128i& watched) {
  const __m128i block = byte_search::load_block(p);
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  watched = _mm_or_si128(watched, _mm_cmpeq_epi8(block, watch));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(block, also))));
}
#endif

}  // namespace

bool mark_control_bytes(const char* p, std::size_t blocks, char also, char watch,
                        std::uint64_t* marks) {
#if defined(__SSE2__)
  const __m128i also_block = _mm_set1_epi8(also), watch_block = _mm_set1_epi8(watch);
  __m128i watched = _mm_setzero_si128();
  for (std::size_t block = 0; block != blocks; ++block, p += 64) {
    marks[block] = marks_in_16(p, also_block, watch_block, watched) |
                   marks_in_16(p + 16, also_block, watch_block, watched) << 16 |
                   marks_in_16(p + 32, also_block, watch_block, watched) << 32 |
                   marks_in_16(p + 48, also_block, watch_block, watched) << 48;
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
    }
    marks[block] = found;
  }
  return watched;
#endif
}
