/*
 * Turns names in many code pages into page text and into UTF-8, and compares the results with
 * expected text written out in tables. Code pages are first looked up by name, then handed to the
 * decoders, which take bytes in pieces and keep an unfinished character between calls until
 * finish() closes the name. Two case tables, one for UTF-8 and one for double-byte pages, are
 * shared by several tests, so a case added there is also run with the name cut into small pieces.
 * The later tests hold the faster ways of decoding whole text to the result of decoding it one
 * byte at a time.
 */
#include "text/code_page.h"

#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The page text of `name` read in `code_page`, handed over in pieces of
/// `piece_size` bytes (the whole name when 0).
std::string page_text_of(std::string_view name, std::string_view code_page,
                         std::size_t piece_size = 0) {
  // The lookup's result is used without a check, so `code_page` must be a name that find_code_page
  // knows.
  NameDecoder decoder(*find_code_page(code_page));
  std::string text;
  // One more than the size takes the whole name in one piece, and keeps the step above zero when
  // the name is empty.
  if (piece_size == 0) piece_size = name.size() + 1;
  for (std::size_t at = 0; at < name.size(); at += piece_size) {
    text += decoder.decode(name.substr(at, piece_size));
  }
  // A sequence still open after the last piece gets its replacement character here; without this
  // call a name that ends in a lead byte would lose it.
  text += decoder.finish();
  return text;
}

// Boils a lookup down to one number that a table of cases can hold: -1 for a name that is not
// found, 0 for raw, 65001 for UTF-8, and otherwise the number stored in the code page's own table.
// A result of -2 would mean a kind that the switch does not list.
int number_of(std::string_view name) {
  const std::optional<CodePage> code_page = find_code_page(name);
  if (!code_page) return -1;
  switch (code_page->kind) {
    case CodePage::Kind::raw:
      return 0;
    case CodePage::Kind::utf8:
      return 65001;
    case CodePage::Kind::single_byte:
      return code_page->single_byte->number;
    case CodePage::Kind::double_byte:
      return code_page->double_byte->number;
  }
  return -2;
}

// The whole name has to match, with at most one "cp" before the number: "cpcp850", "0850", "850 "
// and "8500" all find nothing. Numbers next to real ones, such as 1259 and 931, guard against a
// lookup that settles for the nearest page.
TEST(CodePage, FoundByNumberOrNameInAnyCase) {
  const std::pair<const char*, int> cases[] = {
      {"850", 850},     {"cp850", 850},     {"CP850", 850},   {"Cp437", 437},   {"cP1252", 1252},
      {"raw", 0},       {"RAW", 0},         {"utf-8", 65001}, {"UTF-8", 65001}, {"utf8", 65001},
      {"Utf8", 65001},  {"", -1},           {"cp", -1},       {"85", -1},       {"8500", -1},
      {"0850", -1},     {"cp-850", -1},     {"cp 850", -1},   {" 850", -1},     {"850 ", -1},
      {"1252x", -1},    {"utf", -1},        {"utf-16", -1},   {"latin1", -1},   {"cpcp850", -1},
      {"65001", 65001}, {"CP65001", 65001}, {"650010", -1},   {"1259", -1},     {"cp1249", -1},
      {"932", 932},     {"CP936", 936},     {"cp949", 949},   {"Cp950", 950},   {"931", -1},
      {"951", -1},      {"cp9320", -1},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(number_of(name), number) << name;
}

TEST(CodePage, EveryPageOfTheWindowsConsolesAndAnsiCodePages) {
  const int pages[] = {437, 720, 737, 775, 850,  852,  855,  857,  858,  860,  861,  862,  863, 864,
                       865, 866, 869, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
  const std::string names = known_code_page_names();
  // Together with the lookups below, the equal count shows that the table has no page missing from
  // this list, so a page added to the table must be added here too.
  EXPECT_EQ(SINGLE_BYTE_CODE_PAGE_COUNT, std::size(pages));
  for (int page : pages) {
    EXPECT_EQ(number_of(std::to_string(page)), page);
    // The ", " before the number ties the match to the start of an item in the list, so 850 is not
    // found inside some longer number that ends in it.
    EXPECT_NE(names.find(", " + std::to_string(page)), std::string::npos) << page;
  }
  EXPECT_EQ(names.rfind("raw (the default), utf-8, 437, 720, ", 0), 0u) << names;
  EXPECT_EQ(DOUBLE_BYTE_CODE_PAGE_COUNT, 4u);
  EXPECT_NE(names.find(", 1258, 932, 936, 949, 950"), std::string::npos) << names;
}

// Bytes below 0x80 are left out because a table holds just the upper half: byte 0x82 is element 2
// of high_bytes. A byte that the code page leaves undefined is stored as the replacement
// character, not as zero.
TEST(CodePage, TablesHoldWellKnownCharacters) {
  struct Case {
    const char* code_page;
    unsigned char byte;
    char32_t character;
  };
  const Case cases[] = {
      {"437", 0x82, U'é'},
      {"437", 0x81, U'ü'},
      {"437", 0xA4, U'ñ'},
      {"437", 0x94, U'ö'},
      {"437", 0xE1, U'ß'},
      {"437", 0xDB, U'█'},
      {"437", 0xFF, 0xA0},
      {"850", 0x9B, U'ø'},
      {"850", 0xD5, U'ı'},
      {"850", 0x82, U'é'},
      {"852", 0xA5, U'ą'},
      {"852", 0xD8, U'ě'},
      {"855", 0xA0, U'а'},
      {"857", 0x8D, U'ı'},
      {"860", 0x84, U'ã'},
      {"861", 0x8B, U'Ð'},
      {"862", 0x80, U'א'},
      {"863", 0x84, U'Â'},
      {"864", 0xA9, U'ﺏ'},
      {"865", 0x9B, U'ø'},
      {"866", 0x80, U'А'},
      {"866", 0xEF, U'я'},
      {"869", 0xA4, U'Α'},
      {"874", 0xA1, U'ก'},
      {"1250", 0x9A, U'š'},
      {"1251", 0xC0, U'А'},
      {"1252", 0x80, U'€'},
      {"1252", 0xE9, U'é'},
      {"1253", 0xC1, U'Α'},
      {"1254", 0xF0, U'ğ'},
      {"1255", 0xE0, U'א'},
      {"1256", 0xC7, U'ا'},
      {"1257", 0xE8, U'č'},
      {"1258", 0xD2, 0x0309},
      // Bytes that their code page leaves undefined.
      {"1252", 0x81, REPLACEMENT_CHARACTER},
      {"857", 0xD5, REPLACEMENT_CHARACTER},
      {"869", 0x80, REPLACEMENT_CHARACTER},
      {"874", 0xFF, REPLACEMENT_CHARACTER},
  };
  for (const Case& c : cases) {
    // The conversion to int prints the byte as a number; streamed as it is, it would come out as a
    // raw character.
    EXPECT_EQ(find_code_page(c.code_page)->single_byte->high_bytes[c.byte - 0x80], c.character)
        << c.code_page << " " << int{c.byte};
  }
}

TEST(NameDecoder, SingleByteNamesBecomeAsciiWithReferences) {
  const std::pair<std::string, std::string> cases[] = {
      {"Caf\x82 del Mar.mp3", "Caf&#233; del Mar.mp3"},
      {"Mot\x94rhead & <Friends>", "Mot&#246;rhead &amp; &lt;Friends&gt;"},
      {"\x81\x82\xFF", "&#252;&#233;&#160;"},
      {"\t plain  \r", "\t plain  \r"},
      {"", ""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(page_text_of(name, "437"), text) << name;
  // 0x80 is the euro sign in this page, while 0x81 is undefined and becomes the reference to
  // U+FFFD, 65533.
  EXPECT_EQ(page_text_of("\x80\x81", "1252"), "&#8364;&#65533;");
  EXPECT_EQ(page_text_of("\x80\xEF", "cp866"), "&#1040;&#1103;");
  // Raw names keep their high bytes as they are, and just the markup characters become references.
  EXPECT_EQ(page_text_of("Caf\x82 & \xFF", "raw"), "Caf\x82 &amp; \xFF");
}

// A scan that looks at several bytes at once can go wrong at one offset or for a byte close to a
// special one. So each byte is put at all 24 places of a 24-byte name, and the list has neighbours
// of the escaped characters: ' follows &, ; comes before <, = lies between < and >, and 0x7F is
// the last byte before the high ones.
TEST(NameDecoder, EachByteFoundAtEveryPlaceInALongName) {
  const std::pair<std::string, std::string> bytes[] = {
      {"&", "&amp;"},     {"<", "&lt;"},    {">", "&gt;"},    {"\x82", "&#233;"},
      {"\xFF", "&#160;"}, {"=", "="},       {"?", "?"},       {":", ":"},
      {";", ";"},         {"\x7F", "\x7F"}, {"\x06", "\x06"}, {"'", "'"},
  };
  for (const auto& [byte, text] : bytes) {
    for (std::size_t at = 0; at < 24; ++at) {
      const std::string before(at, 'a'), after(23 - at, 'b');
      EXPECT_EQ(page_text_of(before + byte + after, "437"), before + text + after) << at;
    }
  }
}

// The page text that a browser's UTF-8 decoder (and Python's
// bytes.decode('utf-8', 'replace')) gives each name.
const std::pair<std::string, std::string> UTF8_CASES[] = {
    {"Caf\xc3\xa9 del Mar.mp3", "Caf&#233; del Mar.mp3"},
    {"\xe2\x82\xac 5", "&#8364; 5"},
    {"\xf0\x9f\x8e\xb5", "&#127925;"},
    {"\xc2\xa0\xdf\xbf\xe0\xa0\x80\xf0\x90\x80\x80", "&#160;&#2047;&#2048;&#65536;"},
    {"\xed\x9f\xbf", "&#55295;"},
    {"\xef\xbf\xbd", "&#65533;"},
    {"\xf4\x8f\xbf\xbf", "&#1114111;"},
    // Overlong forms.
    {"\xc0\xaf", "&#65533;&#65533;"},
    {"\xc1\xbf", "&#65533;&#65533;"},
    {"\xe0\x80\xaf", "&#65533;&#65533;&#65533;"},
    {"\xe0\x9f\xbf", "&#65533;&#65533;&#65533;"},
    {"\xf0\x80\x80\xaf", "&#65533;&#65533;&#65533;&#65533;"},
    {"\xf0\x8f\xbf\xbf", "&#65533;&#65533;&#65533;&#65533;"},
    // Surrogates.
    {"\xed\xa0\x80", "&#65533;&#65533;&#65533;"},
    {"\xed\xbf\xbf", "&#65533;&#65533;&#65533;"},
    // Past U+10FFFF.
    {"\xf4\x90\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},
    {"\xf5\x80\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},
    // Cut short, at the end or by another byte.
    {"\xe2\x82", "&#65533;"},
    {"\xf0\x9f\x8e", "&#65533;"},
    {"\xe2\x82"
     "A",
     "&#65533;A"},
    {"\xc3<&>", "&#65533;&lt;&amp;&gt;"},
    {"\xe2\x82\xe2\x82\xac", "&#65533;&#8364;"},
    {"\xf0\x9f\xc3\xa9", "&#65533;&#233;"},
    // Bytes that never start a sequence.
    {"\x80\xbf", "&#65533;&#65533;"},
    {"\xfe\xff", "&#65533;&#65533;"},
    // A reference to U+0080..U+009F shows a windows-1252 character instead.
    {"\xc2\x80\xc2\x9f\xc2\xa0", "&#65533;&#65533;&#160;"},
};

// The number of replacements follows from how far a sequence was valid. E2 82 is a good beginning
// cut short and gives one; in E0 80 AF the 80 may not follow E0, so each of the three bytes gives
// its own.
TEST(NameDecoder, Utf8NamesAsBrowsersDecodeThem) {
  for (const auto& [name, text] : UTF8_CASES) EXPECT_EQ(page_text_of(name, "utf-8"), text) << name;
}

// The decoder has to carry an open sequence from one call to the next, so pieces of one byte,
// which cut every longer sequence at each of its joints, must give the same text as the whole
// name.
TEST(NameDecoder, SameTextWhereverPiecesSplitTheName) {
  for (const auto& [name, text] : UTF8_CASES) {
    for (std::size_t piece_size : {1, 2, 3}) {
      EXPECT_EQ(page_text_of(name, "utf-8", piece_size), text) << name << " " << piece_size;
    }
  }
  // Here a cut can fall inside a good sequence, inside E2 82, which the E0 cuts short, or next to
  // a character that is escaped. The first and last splits hand over an empty piece, which must
  // change nothing.
  const std::string mixed = "a\xc3\xa9\xf0\x9f\x8e\xb5<\xe2\x82\xe0\x80&";
  for (std::size_t split = 0; split <= mixed.size(); ++split) {
    NameDecoder decoder(*find_code_page("utf8"));
    std::string text;
    text += decoder.decode(std::string_view(mixed).substr(0, split));
    text += decoder.decode(std::string_view(mixed).substr(split));
    text += decoder.finish();
    EXPECT_EQ(text, page_text_of(mixed, "utf8")) << split;
  }
}

// E2 82 AC is the euro sign. If finish() left the first two bytes pending, the AC of the next name
// would complete it and give 8364 in place of two replacements.
TEST(NameDecoder, EachNameStartsAfresh) {
  NameDecoder decoder(*find_code_page("utf-8"));
  std::string text;
  text += decoder.decode("\xe2\x82");
  text += decoder.finish();
  text += decoder.decode("\xac");
  text += decoder.finish();
  EXPECT_EQ(text, "&#65533;&#65533;");
}

// The page text that Python's bytes.decode(code_page, 'replace') gives each
// name: a lead byte whose pair means nothing is one replacement, and the byte
// after it is read afresh.
struct DoubleByteCase {
  const char* code_page;
  std::string name;
  std::string text;
};
// When a pair has no meaning, the second byte is not used up. In page 932, 82 40 gives a
// replacement and then "@", and in 85 81 40 the 81 is read again as a lead byte that pairs with
// 40, giving 12288.
const DoubleByteCase DOUBLE_BYTE_CASES[] = {
    // Second bytes that are \, [, ], @, ~ or a letter.
    {"932", "\x83\x5C\x95\x5C.mp3", "&#12477;&#34920;.mp3"},
    {"932", "\x83\x5B\x83\x5D", "&#12476;&#12478;"},
    {"932", "\x81\x40\x88\x9F\xFC\x4B", "&#12288;&#20124;&#40657;"},
    {"932", "\x83\x41\x83\x7E\x83\x80", "&#12450;&#12511;&#12512;"},
    // Half-width katakana are single bytes; 0x80 is a C1 control.
    {"932", "\xB1\xDF\xA0\xFD", "&#65393;&#65439;&#63728;&#63729;"},
    {"932", "\x80", "&#65533;"},
    // No pair: a second byte out of range, an ASCII byte, a hole, a lead byte with none.
    {"932", "\x81\x39", "&#65533;9"},
    {"932", "\x81\x7F", "&#65533;\x7F"},
    {"932", "\x81&", "&#65533;&amp;"},
    {"932", "\x82\x40\x82\xA0", "&#65533;@&#12354;"},
    {"932", "\x85\x40", "&#65533;@"},
    {"932", "\x85\x81\x40", "&#65533;&#12288;"},
    {"932", "\x81\xFD", "&#65533;&#63729;"},
    {"932", "a\x83", "a&#65533;"},
    {"936", "\xB1\xED\xC9\xCF", "&#34920;&#19978;"},
    {"936", "\x81\x40\xFE\x4F", "&#19970;&#64041;"},
    {"936", "\x80\xFF", "&#65533;&#65533;"},
    {"936", "\xAA\xA1", "&#65533;&#65533;"},
    {"949", "\xC0\xBD\xBE\xC7", "&#51020;&#50501;"},
    {"949", "\x81\x41\xA1\xA1", "&#44034;&#12288;"},
    {"949", "\x81\x40", "&#65533;@"},
    {"950", "\xAA\xED\xA5\x5C", "&#34920;&#21151;"},
    {"950", "\xA1\x40\xF9\xFE", "&#12288;&#9619;"},
    {"950", "\x81\x40\xA1\x7F", "&#65533;@&#65533;\x7F"},
};

TEST(NameDecoder, DoubleByteNamesAsPythonDecodesThem) {
  for (const DoubleByteCase& c : DOUBLE_BYTE_CASES) {
    // Size 0 hands over the whole name, and size 1 parts each lead byte from its second byte.
    for (std::size_t piece_size : {0, 1, 2, 3}) {
      EXPECT_EQ(page_text_of(c.name, c.code_page, piece_size), c.text)
          << c.code_page << " " << c.name << " " << piece_size;
    }
  }
}

TEST(CharacterDecoder, OneDecoderForEveryKindOfCodePage) {
  const auto characters_of = [](std::string_view name, std::string_view code_page) {
    CharacterDecoder decoder(*find_code_page(code_page));
    std::u32string characters;
    for (char byte : name) {
      // One byte may give no character, while a sequence is open, or more than one, when it ends a
      // broken pair and also stands for itself; hence the count.
      const DecodedCharacters decoded = decoder.take(static_cast<unsigned char>(byte));
      characters.append(decoded.characters, decoded.characters + decoded.count);
    }
    // At most one character is left at the end, the replacement for a sequence that was cut short.
    if (const std::optional<char32_t> left = decoder.finish()) characters += *left;
    return characters;
  };
  EXPECT_EQ(characters_of("\x83\x5C\x81", "932"), U"\u30BD\uFFFD");
  EXPECT_EQ(characters_of("\x82\x81", "437"), U"\u00E9\u00FC");
  // C2 80 is well-formed UTF-8 for U+0080, yet it is decoded as U+FFFD, as in the page. The second
  // U+FFFD stands for the unfinished E2.
  EXPECT_EQ(characters_of("\xC3\xA9\xC2\x80\xE2", "utf-8"), U"\u00E9\uFFFD\uFFFD");
  // Raw bytes have no table to go by, and this pair is read as UTF-8, giving one character.
  EXPECT_EQ(characters_of("\xC3\xA9", "raw"), U"\u00E9");
  CharacterDecoder decoder(*find_code_page("950"));
  EXPECT_EQ(decoder.take(0xA5).count, 0);
  // While this is true, the next byte may be the second half of a character even if it looks like
  // punctuation, so code that searches for a "]" must ask before it takes one as a delimiter.
  EXPECT_TRUE(decoder.in_sequence());
  EXPECT_EQ(decoder.take(']').count, 1);  // 0xA5 0x5D is one character
  EXPECT_FALSE(decoder.in_sequence());
}

// The records' UTF-8 and the page's references come from the same decoder.
TEST(AppendDecoded, DoubleByteNamesInUtf8AsInThePage) {
  for (const DoubleByteCase& c : DOUBLE_BYTE_CASES) {
    std::string utf8;
    append_decoded(*find_code_page(c.code_page), c.name, utf8);
    // title_page_text turns the UTF-8 back into references, which lets the page's expected text
    // serve for the records as well.
    EXPECT_EQ(title_page_text(utf8), c.text) << c.code_page << " " << c.name;
  }
  std::string utf8;
  // The "&" stays bare, since append_decoded writes plain UTF-8 and leaves escaping to others. The
  // 0x80 and the lone lead byte 0x83 at the end become one U+FFFD each.
  append_decoded(*find_code_page("932"), "\x83\x5C\x95\x5C & \x80\x83", utf8);
  EXPECT_EQ(utf8, "\xE3\x82\xBD\xE8\xA1\xA8 & \xEF\xBF\xBD\xEF\xBF\xBD");
}

// Text of any length, its plain runs short and long (beyond what is gathered
// at once), NULs, high bytes and a sequence cut short at its end, is the
// text of its characters taken one by one, after what `out` held.
TEST(AppendDecoded, AnyTextIsItsCharactersOneByOne) {
  std::string text;
  // The lengths lie just below, at and just above 8 and 1024, where a loop that works in blocks
  // would change its path.
  for (std::size_t run : {0, 1, 3, 7, 8, 9, 300, 1023, 1024, 1025, 3000}) {
    // The NUL is added as a counted string because a literal would end at it.
    text += std::string(run, 'a') + "\x82\xB3" + std::string(1, '\0') + "\xC3\xA9\x83\x5C";
  }
  for (const char* code_page : {"437", "utf-8", "932"}) {
    // Sizes up to 40 are all tried, since the short runs lie there; after that, steps of 97 keep
    // the number of rounds small while the cuts still fall at varied places.
    for (std::size_t size = 0; size <= text.size(); size += size < 40 ? 1 : 97) {
      const std::string bytes = text.substr(0, size) + "\xE2";
      // Both strings start with the same text, so a decoder that overwrote `out` instead of
      // appending to it would fail.
      std::string expected = "held ";
      CharacterDecoder decoder(*find_code_page(code_page));
      for (const char byte : bytes) {
        const DecodedCharacters decoded = decoder.take(static_cast<unsigned char>(byte));
        for (int i = 0; i < decoded.count; ++i) append_utf8(decoded.characters[i], expected);
      }
      if (const std::optional<char32_t> left = decoder.finish()) append_utf8(*left, expected);
      std::string utf8 = "held ";
      append_decoded(*find_code_page(code_page), bytes, utf8);
      ASSERT_EQ(utf8, expected) << code_page << " " << size;
    }
  }
}

// Through the table of each single-byte code page, every byte, alone and
// between plain runs, gives the text that append_decoded gives; a line after
// a longer one gives its own text alone, though `out` keeps the longer's room.
TEST(SingleByteUtf8, EveryByteOfEveryPageAsAppendDecodedGivesIt) {
  std::string every_byte;
  for (unsigned byte = 0; byte < 256; ++byte) {
    every_byte += static_cast<char>(byte);
    // The run after a byte is 0 to 10 letters long, so special bytes come both side by side and
    // apart.
    every_byte += std::string(byte % 11, 'a');
  }
  for (std::size_t page = 0; page < SINGLE_BYTE_CODE_PAGE_COUNT; ++page) {
    const CodePage code_page{CodePage::Kind::single_byte, &SINGLE_BYTE_CODE_PAGES[page]};
    const SingleByteUtf8 table(code_page);
    // `out` is shared by the lines below on purpose, and their order matters: the longest comes
    // first and an empty one last, so text left over from an earlier line would show up in a later
    // result.
    std::string out;
    for (const std::string_view bytes :
         {std::string_view(every_byte), std::string_view("\xB3   \xC3\xC4\xC4\xC4x"),
          std::string_view("\xFF"), std::string_view()}) {
      std::string expected;
      append_decoded(code_page, bytes, expected);
      // The returned text is what is compared, not `out`, which may be longer than the line's own
      // text.
      ASSERT_EQ(table.decode(bytes, out), expected) << SINGLE_BYTE_CODE_PAGES[page].number;
    }
  }
}

// A title has to stay on one line, so each CR and each LF becomes a space of its own: "\r\n" gives
// two spaces, not one. Bytes that are not UTF-8 are replaced as in names, so FF gives one
// replacement and the cut-short E2 82 another.
TEST(TitlePageText, Utf8WithReferencesOnOneLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"MP3s on this CD", "MP3s on this CD"},
      {"Caf\xc3\xa9 & <Bar>", "Caf&#233; &amp; &lt;Bar&gt;"},
      {"Line one\r\nline two\nthree\r", "Line one  line two three "},
      {"\xe2\x80\x94 \xff\xe2\x82", "&#8212; &#65533;&#65533;"},
      {"", ""},
  };
  for (const auto& [title, text] : cases) EXPECT_EQ(title_page_text(title), text) << title;
}

}  // namespace
