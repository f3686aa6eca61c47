#include "text/utf8_text.h"

#include <algorithm>

#include "platform/byte_search.h"

void append_utf8(char32_t character, std::string& out) {
  char text[4];
  out.append(text, static_cast<std::size_t>(write_utf8(character, text) - text));
}

void append_decoded(const CodePage& code_page, std::string_view bytes, std::string& out) {
  // The text is gathered in a block here and appended a block at a time: a
  // line of a tree's branches and names is many short runs of characters.
  constexpr std::size_t MOST_PER_BYTE = sizeof DecodedCharacters::characters / sizeof(char32_t) * 4;
  char block[1024];
  char* at = block;
  const auto room_for = [&](std::size_t size) {
    if (static_cast<std::size_t>(block + sizeof block - at) < size) {
      out.append(block, static_cast<std::size_t>(at - block));
      at = block;
    }
  };
  CharacterDecoder characters(code_page);
  while (!bytes.empty()) {
    // Most names are ASCII, which every code page keeps as it is, but for a
    // NUL, which no name holds (U+FFFD).
    const std::size_t plain = plain_ascii_run(bytes.data(), bytes.data() + bytes.size());
    if (plain != 0 && !characters.in_sequence()) {
      if (plain > sizeof block) {
        room_for(sizeof block);
        out.append(bytes.data(), plain);
      } else {
        room_for(plain);
        at = std::copy_n(bytes.data(), plain, at);
      }
      bytes.remove_prefix(plain);
      continue;
    }
    const DecodedCharacters decoded = characters.take(static_cast<unsigned char>(bytes.front()));
    bytes.remove_prefix(1);
    room_for(MOST_PER_BYTE);
    for (int i = 0; i < decoded.count; ++i) at = write_utf8(decoded.characters[i], at);
  }
  room_for(4);
  if (const std::optional<char32_t> left = characters.finish()) at = write_utf8(*left, at);
  out.append(block, static_cast<std::size_t>(at - block));
}

SingleByteUtf8::SingleByteUtf8(const CodePage& code_page) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    CharacterDecoder characters(code_page);
    const DecodedCharacters decoded = characters.take(static_cast<unsigned char>(byte));
    char* const text = text_[byte];
    std::fill_n(text, MOST_PER_BYTE, '\0');
    size_[byte] = static_cast<unsigned char>(write_utf8(decoded.characters[0], text) - text);
  }
}

std::string_view SingleByteUtf8::decode(std::string_view bytes, std::string& out) const {
  // A run of plain ASCII is copied as it is (its bytes are their own
  // characters), a short one byte by byte; any other byte's character is
  // copied whole, padding and all, and the next written over its padding: a
  // character takes at most MOST_PER_BYTE - 1 bytes, and room for one more is
  // left at the end.
  constexpr std::size_t SHORT_RUN = 8;
  const std::size_t room = bytes.size() * (MOST_PER_BYTE - 1) + 1;
  if (out.size() < room) out.resize(room);
  char* const begin = out.data();
  char* at = begin;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == 0 || byte >= 0x80) {
      std::copy_n(text_[byte], MOST_PER_BYTE, at);
      at += size_[byte];
      ++p;
      continue;
    }
    const std::size_t plain = plain_ascii_run(p, end);
    if (plain < SHORT_RUN) {
      for (const char* const run_end = p + plain; p != run_end;) *at++ = *p++;
    } else {
      at = std::copy_n(p, plain, at);
      p += plain;
    }
  }
  return {begin, static_cast<std::size_t>(at - begin)};
}

bool is_ascii(std::string_view bytes) {
  return ascii_run(bytes.data(), bytes.data() + bytes.size()) == bytes.size();
}

bool is_plain_ascii(std::string_view bytes) {
  return is_ascii_without_nul(bytes.data(), bytes.data() + bytes.size());
}

bool is_multibyte_utf8(std::string_view bytes) {
  if (is_ascii(bytes)) return false;
  bool multibyte = false;
  Utf8Decoder utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool open = utf8.in_sequence();
    if (byte < 0x80 && !open) continue;
    // A byte breaks the text when it opens no sequence and closes none, or
    // ends an open one early.
    const Utf8Decoder::Characters characters = utf8.take(byte);
    if ((!open && characters.count != 0) || characters.count == 2) return false;
    multibyte = true;
  }
  return multibyte && !utf8.in_sequence();
}
