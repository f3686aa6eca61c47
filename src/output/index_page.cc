#include "output/index_page.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/byte_search.h"
#include "text/utf8_text.h"

namespace {

constexpr std::string_view HEADER_BEFORE_TITLE = "<html>\r\n<body>\r\n<font size = 5>\r\n\r\n";
constexpr std::string_view HEADER_AFTER_TITLE = "\r\n\r\n</font>\r\n\r\n<br>";
constexpr std::string_view PAGE_FOOTER = "\r\n\r\n</body>\r\n</html>";

/// The most that one escaped copy takes of a name, and the most that it may
/// write: eight bytes for each (a NUL as &#65533;), and up to 16 more that it
/// overwrites.
constexpr std::size_t COPY_SLICE = 4096;
constexpr std::size_t COPY_ROOM = 8 * COPY_SLICE;

/// What a NUL in a name is written as: the replacement character, as no name
/// can hold a NUL.
constexpr std::string_view NUL_TEXT = "&#65533;";
static_assert(PageStream::BUFFER_SLACK >= 16, "the escaped copy stores 16 bytes at a time");

/// The markup of a special byte, padded to 8 bytes to be stored in one go.
struct PaddedMarkup {
  char text[8];
  std::size_t size;
};

constexpr PaddedMarkup padded_markup(char special) {
  const std::string_view markup = markup_for(special);
  PaddedMarkup padded{};
  for (std::size_t i = 0; i < markup.size(); ++i) padded.text[i] = markup[i];
  padded.size = markup.size();
  return padded;
}

constexpr PaddedMarkup AMPERSAND_MARKUP = padded_markup('&');
constexpr PaddedMarkup LESS_THAN_MARKUP = padded_markup('<');
constexpr PaddedMarkup GREATER_THAN_MARKUP = padded_markup('>');
constexpr PaddedMarkup NUL_MARKUP = {{'&', '#', '6', '5', '5', '3', '3', ';'}, NUL_TEXT.size()};
static_assert(PageStream::BUFFER_SLACK >= sizeof PaddedMarkup::text, "markup is stored whole");

/// True for a byte of a name that is written as markup: &, <, > or NUL.
constexpr bool is_special(char byte) {
  return byte == '\0' || !markup_for(byte).empty();
}

/// Writes the markup for the special byte (&, <, > or NUL) to `out`, whose
/// room takes its padding too; yields its end.
char* write_escape(char special, char* out) {
  const PaddedMarkup& markup = special == '&'   ? AMPERSAND_MARKUP
                               : special == '<' ? LESS_THAN_MARKUP
                               : special == '>' ? GREATER_THAN_MARKUP
                                                : NUL_MARKUP;
  std::memcpy(out, markup.text, sizeof markup.text);
  return out + markup.size;
}

/// Copies [in, end) to `out` with &, <, > and NUL written as markup; yields the end
/// of what it wrote, or with `ascii_only` nullptr where a byte from 0x80 on
/// is met, whatever it wrote by then. The bytes are stored 16 at a time as
/// they are searched, so that a name is read once; the last few are searched
/// in the block that ends with them.
inline char* copy_escaped(const char* in, const char* const end, char* out, bool ascii_only) {
  const auto special_bits = [ascii_only](const char* p) {
    return ascii_only ? markup_nul_or_high_bits(p) : markup_or_nul_bits(p);
  };
  // Where `special` is the markup's byte, writes it; else there is none.
  const auto escape = [ascii_only](char special, char*& out) {
    if (ascii_only && static_cast<unsigned char>(special) >= 0x80) return false;
    out = write_escape(special, out);
    return true;
  };
  if (end - in >= 16) {
    const char* const last_block = end - 16;
    const char* verbatim = in;  // from here on, each byte written is the byte read
    while (in <= last_block) {
      std::memcpy(out, in, 16);
      const unsigned special = special_bits(in);
      const unsigned plain = special == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(special));
      in += plain;
      out += plain;
      if (special != 0) {
        if (!escape(*in++, out)) return nullptr;
        verbatim = in;
      }
    }
    unsigned special = special_bits(last_block) >> (in - last_block);
    if (special == 0 && last_block >= verbatim) {
      // The last block again, over bytes that are written as they were read.
      std::memcpy(out - (in - last_block), last_block, 16);
      return out + (end - in);
    }
    while (in != end) {
      const std::size_t plain =
          special == 0 ? static_cast<std::size_t>(end - in) : __builtin_ctz(special);
      std::memcpy(out, in, plain);
      in += plain;
      out += plain;
      if (special == 0) break;
      if (!escape(*in++, out)) return nullptr;
      special >>= plain + 1;
    }
    return out;
  }
  for (; in != end; ++in) {
    if (is_special(*in) || (ascii_only && static_cast<unsigned char>(*in) >= 0x80)) {
      if (!escape(*in, out)) return nullptr;
    } else {
      *out++ = *in;
    }
  }
  return out;
}

}  // namespace

void write_page_header(PageStream& page, std::string_view title) {
  page.write(HEADER_BEFORE_TITLE);
  page.write(title_page_text(title));
  page.write(HEADER_AFTER_TITLE);
}

void EntryLine::write(std::string_view name_piece) {
  if (decoder_) return write_decoded(name_piece);
  // Straight into the page buffer, a slice at a time; a buffer too small to
  // hold a slice takes the name a run of plain bytes at a time instead.
  for (std::string_view rest = name_piece; !rest.empty();) {
    const std::string_view slice = rest.substr(0, COPY_SLICE);
    char* const out = page_.reserve(COPY_ROOM);
    if (out == nullptr) return write_plain_runs(rest);
    page_.commit(copy_escaped(slice.data(), slice.data() + slice.size(), out, false) - out);
    rest.remove_prefix(slice.size());
  }
}

bool EntryLine::write_ascii(std::string_view name_piece) {
  if (decoder_ == nullptr && name_piece.size() <= COPY_SLICE) {
    char* const out = page_.reserve(COPY_ROOM);
    if (out != nullptr) {
      char* const end =
          copy_escaped(name_piece.data(), name_piece.data() + name_piece.size(), out, true);
      if (end != nullptr) page_.commit(end - out);
      return end != nullptr;
    }
  }
  if (!is_ascii(name_piece)) return false;
  write(name_piece);
  return true;
}

void EntryLine::write_plain_runs(std::string_view name_piece) {
  const char* plain = name_piece.data();
  const char* const end = plain + name_piece.size();
  for (;;) {
    const char* const special = std::find_if(plain, end, is_special);
    page_.write({plain, static_cast<std::size_t>(special - plain)});
    if (special == end) return;
    page_.write(*special == '\0' ? NUL_TEXT : markup_for(*special));
    plain = special + 1;
  }
}

void EntryLine::write_decoded(std::string_view name_piece) {
  constexpr std::size_t DECODE_SLICE = 256;
  constexpr std::size_t most_text = NameDecoder::MOST_TEXT_PER_BYTE * DECODE_SLICE;
  static_assert(PageStream::BUFFER_SLACK >= NameDecoder::TEXT_SLACK, "the decoder overwrites");
  for (std::string_view rest = name_piece; !rest.empty();) {
    const std::string_view slice = rest.substr(0, DECODE_SLICE);
    if (char* const out = page_.reserve(most_text)) {
      page_.commit(decoder_->decode(slice.data(), slice.data() + slice.size(), out) - out);
    } else {
      page_.write(decoder_->decode(slice));  // a page buffer too small for the slice's text
    }
    rest.remove_prefix(slice.size());
  }
}

void EntryLine::end_decoded_name() {
  page_.write(decoder_->finish());
}

char* EntryLine::write_whole(std::string_view name, NameDecoder& decoder, char* out) {
  out = std::copy(PREFIX.begin(), PREFIX.end(), out);
  static_assert(
      NameDecoder::MOST_TEXT_PER_BYTE >= 8 && NameDecoder::TEXT_SLACK + REPLACEMENT_SIZE >= 16,
      "the room of a decoded name holds its escaped copy");
  // Most names are ASCII, escaped and told ASCII in one pass as the pieces
  // of write_ascii are (its room, 8 bytes a byte and 16 more, is within the
  // decoder's); a name with a byte from 0x80 on is written again through
  // the decoder.
  const char* const end = name.data() + name.size();
  if (char* const ascii_end = copy_escaped(name.data(), end, out, true)) return ascii_end;
  out = decoder.decode(name.data(), end, out);
  const std::string_view rest = decoder.finish();
  return std::copy(rest.begin(), rest.end(), out);
}

void write_entry_line(PageStream& page, std::string_view name, NameDecoder* decoder) {
  EntryLine line(page, decoder);
  line.write(name);
  line.end();
}

void write_page_footer(PageStream& page) {
  page.write(PAGE_FOOTER);
}
