#include "listing/stop_index.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char CTRL_Z = '\x1a';

#if defined(__SSE2__)
/// The stop bits of the 16 bytes at `p`; a Ctrl-Z among them sets bytes of
/// `ctrl_z`.
std::uint64_t stops_in_16(const char* p, __m128i& ctrl_z) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  const __m128i colon = _mm_cmpeq_epi8(block, _mm_set1_epi8(':'));
  ctrl_z = _mm_or_si128(ctrl_z, _mm_cmpeq_epi8(block, _mm_set1_epi8(CTRL_Z)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, colon)));
}

/// Stores the stop bits of `words` blocks of 64 bytes from `p`; true when they
/// hold a Ctrl-Z.
bool index_blocks(const char* p, std::size_t words, std::uint64_t* bits) {
  __m128i ctrl_z = _mm_setzero_si128();
  for (std::size_t word = 0; word != words; ++word, p += 64) {
    bits[word] = stops_in_16(p, ctrl_z) | stops_in_16(p + 16, ctrl_z) << 16 |
                 stops_in_16(p + 32, ctrl_z) << 32 | stops_in_16(p + 48, ctrl_z) << 48;
  }
  return _mm_movemask_epi8(ctrl_z) != 0;
}
#else
bool index_blocks(const char* p, std::size_t words, std::uint64_t* bits) {
  bool ctrl_z = false;
  for (std::size_t word = 0; word != words; ++word) {
    std::uint64_t stops = 0;
    for (unsigned bit = 0; bit != 64; ++bit, ++p) {
      const bool stop = static_cast<unsigned char>(*p) < 0x20 || *p == ':';
      stops |= std::uint64_t{stop} << bit;
      ctrl_z = ctrl_z || *p == CTRL_Z;
    }
    bits[word] = stops;
  }
  return ctrl_z;
}
#endif

std::size_t words_for(std::size_t bytes) {
  return (bytes + 63) / 64;
}

}  // namespace

StopIndex::StopIndex(std::size_t most_bytes)
    : bits_(new std::uint64_t[words_for(most_bytes) + 2]()) {}

std::size_t StopIndex::index_to_ctrl_z(const char* begin, std::size_t size) {
  begin_ = begin;
  words_ = words_for(size);
  // The blocks may read a Ctrl-Z past the bytes, which counts for nothing.
  if (index_blocks(begin, words_, bits_.get())) {
    if (const void* ctrl_z = std::memchr(begin, CTRL_Z, size)) {
      size = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - begin);
      words_ = words_for(size);
    }
  }
  size_ = size;
  // The last word's bits past the end come from whatever follows the bytes.
  if (size % 64 != 0) bits_[words_ - 1] &= (std::uint64_t{1} << (size % 64)) - 1;
  bits_[words_] = bits_[words_ + 1] = 0;
  return size;
}
