// UTF-16 text, little- or big-endian, decoded to UTF-8 chunk by chunk: a
// code unit or a surrogate pair may run across chunks.
#ifndef CDLISTPAGE_TEXT_UTF16_H_
#define CDLISTPAGE_TEXT_UTF16_H_

#include <cstddef>

/// True where the four bytes at `p` are a surrogate pair (a high code unit,
/// then a low one): one character.
bool is_surrogate_pair(const char* p, bool big_endian);

/// Decodes UTF-16 to UTF-8 as browsers do: each surrogate pair is one
/// character, each surrogate without its partner is U+FFFD, and a byte left
/// over at the end of the text (half a code unit) is U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  /// The room that `decode` needs ahead of each step: one step writes at most
  /// 16 bytes (16 ASCII characters at once, or one character and a U+FFFD).
  static constexpr std::size_t STEP_ROOM = 16;

  /// The most UTF-8 that `size` bytes of UTF-16 give, with what a decoder
  /// holds from before and `finish` included, and STEP_ROOM.
  static constexpr std::size_t most_text(std::size_t size) {
    return 3 * (size / 2 + 4) + STEP_ROOM;
  }

  /// Decodes the bytes from `in` up to `in_end` to `out`, as long as at least
  /// STEP_ROOM bytes are left before `out_end`; moves `in` past what it took
  /// and yields the end of the text written. With most_text(in_end - in)
  /// bytes of room, it takes every byte.
  char* decode(const char*& in, const char* in_end, char* out, char* out_end);

  /// Ends the text: writes U+FFFD for a surrogate left without its partner
  /// and for a byte left over, and yields the end of what it wrote (at most
  /// 6 bytes).
  char* finish(char* out);

 private:
  char* decode_unit(unsigned unit, char* out);

  bool big_endian_;
  int odd_byte_ = -1;  // the first byte of a code unit that the last chunk cut in two
  unsigned high_ = 0;  // a high surrogate waiting for its low one, or 0
};

#endif  // CDLISTPAGE_TEXT_UTF16_H_
