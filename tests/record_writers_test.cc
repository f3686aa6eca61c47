/*
 * Checks the CSV and JSON Lines output byte for byte, from the escaping of a single field up to
 * whole files. The field tests call the append functions through two small helpers that give each
 * text a fresh string, so nothing carries over between cases. The file tests push Disc, Folder,
 * Entry and DiscEnd records through a RecordFeed into a writer, whose PageStream hands blocks to a
 * sink that collects them in a string. That path has a fixed order: begin, the records, end, then
 * a flush of the page, and the collected string is compared after that. One list of two discs
 * serves several tests, and its two expected files show the same records under each format's
 * rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_rows.h"
#include "output/csv_writer.h"
#include "output/json_lines_writer.h"
#include "records/record_fields.h"
#include "text/record_text.h"
#include "text/utf8_text.h"

namespace {

using namespace std::string_literals;

// Appends to an empty string and returns it, so the result is the field alone, with any quotes and
// apostrophe it was given.
std::string csv_field(std::string_view text) {
  std::string field;
  append_csv_field(text, field);
  return field;
}

// The result includes the two enclosing quotes: an empty text gives two bytes, not none.
std::string json_string(std::string_view text) {
  std::string string;
  append_json_string(text, string);
  return string;
}

// The text is a std::string, not a char pointer, so that a case can hold a NUL byte; such a
// literal needs the s suffix, or it would end at the NUL.
struct TextCase {
  std::string text;
  std::string expected;
};

// Spaces, ampersands, brackets and characters beyond ASCII do not cause quoting by themselves. The
// control characters include U+0080 to U+009F, which take two bytes in UTF-8: C2 85 is quoted,
// while C2 A0, the no-break space with the same first byte, is not. Looking at the first byte is
// therefore not enough. Inside quotes a double quote is doubled and everything else, line breaks
// and NUL included, stays as it is, so a lone quote becomes four.
TEST(CsvField, QuotedWhereItHoldsACommaAQuoteOrAControlCharacter) {
  const std::vector<TextCase> cases = {
      {"", ""},
      {"a", "a"},
      {"Song One.mp3", "Song One.mp3"},
      {"01 - Midnight & Rain (Extended Version).mp3",
       "01 - Midnight & Rain (Extended Version).mp3"},
      {"a,b", "\"a,b\""},
      {",", "\",\""},
      {"Say \"Hi\".mp3", "\"Say \"\"Hi\"\".mp3\""},
      {"\"", "\"\"\"\""},
      {"line\r\nbreak", "\"line\r\nbreak\""},
      {"cr\rlf\n", "\"cr\rlf\n\""},
      {"a\x01z", "\"a\x01z\""},
      {"a\x1fz", "\"a\x1fz\""},
      {"a\x7fz", "\"a\x7fz\""},
      {"nul\0here"s, "\"nul\0here\""s},
      {"in the middle, of a long name that spans words.mp3",
       "\"in the middle, of a long name that spans words.mp3\""},
      {"Café del Mar.mp3", "Café del Mar.mp3"},
      {"音楽, 日本.mp3", "\"音楽, 日本.mp3\""},
      {"no-break\xC2\xA0space", "no-break\xC2\xA0space"},
      {"next line\xC2\x85", "\"next line\xC2\x85\""},  // U+0085, a control character
      {"\xC2\x9F", "\"\xC2\x9F\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(csv_field(c.text), c.expected) << c.text;
}

// The apostrophe goes in front of a first character that is =, +, -, @, tab or CR, and the quoting
// is decided separately. So =1,2 becomes '=1,2 and then, for its comma, is enclosed in quotes with
// the apostrophe inside them. The tab and the CR need both steps, being control characters too.
// The same characters further on in the text, or after a space, get no apostrophe.
TEST(CsvField, FormulaStartGetsAnApostropheThenTheQuotingRule) {
  const std::vector<TextCase> cases = {
      {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
      {"+1", "'+1"},
      {"-", "'-"},
      {"- Intro.mp3", "'- Intro.mp3"},
      {"@home", "'@home"},
      {"\tTab", "\"'\tTab\""},
      {"\rCR", "\"'\rCR\""},
      {"=1,2", "\"'=1,2\""},
      {"=\"x\"", "\"'=\"\"x\"\"\""},
      {"=é", "'=é"},
      {"a=b", "a=b"},
      {" =b", " =b"},
      {"\n=b", "\"\n=b\""},  // LF is no formula start
  };
  for (const TextCase& c : cases) EXPECT_EQ(csv_field(c.text), c.expected) << c.text;
}

// Goes further than JSON demands: DEL, U+0080 to U+009F, and the separators U+2028 and U+2029 are
// escaped as well, though JSON allows them raw. U+2027 and U+202A stand just outside the
// separators and share their first two bytes, so they show that the third byte is looked at. The
// names of more than sixteen bytes have their quotes near the end, behind a long plain stretch.
TEST(JsonString, EscapedAsRfc8259HasIt) {
  const std::vector<TextCase> cases = {
      {"", "\"\""},
      {"a", "\"a\""},
      {"Song One.mp3", "\"Song One.mp3\""},
      {"a,b =+-@", "\"a,b =+-@\""},
      {"Say \"Hi\"", "\"Say \\\"Hi\\\"\""},
      {"D:\\Country\\Old", "\"D:\\\\Country\\\\Old\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"nul\0"s, "\"nul\\u0000\""},
      {"\x01\x1f", "\"\\u0001\\u001f\""},
      {"del\x7f", "\"del\\u007f\""},
      {"\xC2\x80\xC2\x9F", "\"\\u0080\\u009f\""},
      {"Café", "\"Café\""},
      {"音楽 🎵", "\"音楽 🎵\""},
      {"a\xE2\x80\xA8z\xE2\x80\xA9", "\"a\\u2028z\\u2029\""},
      {"\xE2\x80\xA7\xE2\x80\xAA",
       "\"\xE2\x80\xA7\xE2\x80\xAA\""},  // U+2027 and U+202A as they are
      {"a long plain name of more than sixteen bytes.mp3",
       "\"a long plain name of more than sixteen bytes.mp3\""},
      {"a long name of more than sixteen bytes, \"quoted\" at the end",
       "\"a long name of more than sixteen bytes, \\\"quoted\\\" at the end\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(json_string(c.text), c.expected) << c.text;
}

// One replacement character stands for the longest start of a valid sequence, not for each byte:
// E2 82 cut short gives one. Where the second byte can never follow the first, as in C0 AF, ED A0
// 80 or F4 90 80 80, each byte gives its own, so the last of these becomes four. The byte that
// breaks a sequence off is kept and still goes through the escaping.
TEST(RecordText, SequenceNotValidUtf8BecomesReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<TextCase> cases = {
      {"\x80", replacement},
      {"a\xFFz", "a" + replacement + "z"},
      {"\xC3", replacement},                                      // cut short at the end
      {"\xE2\x82", replacement},                                  // cut short at the end
      {"\xE2\x82z", replacement + "z"},                           // broken by ASCII
      {"\xE2\x82\x22", replacement + "\""},                       // broken by a double quote
      {"\xC0\xAF", replacement + replacement},                    // overlong
      {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
      {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
  };
  for (const TextCase& c : cases) {
    // The expected text holds the decoded characters without any format's escaping, which is added
    // here. Just one case has a quote in it, the one broken by a double quote, so its CSV field
    // can be written out: an opening quote, the replacement character, the doubled quote and the
    // closing quote.
    std::string csv_expected = c.expected;
    if (c.expected.find('"') != std::string::npos) {
      csv_expected = "\"" + replacement + "\"\"\"";
    }
    EXPECT_EQ(csv_field(c.text), csv_expected) << c.text;
    std::string json_expected = c.expected;
    if (const auto quote = json_expected.find('"'); quote != std::string::npos) {
      json_expected.insert(quote, "\\");
    }
    EXPECT_EQ(json_string(c.text), "\"" + json_expected + "\"") << c.text;
  }
}

TEST(RecordText, EachByteAtEachPlaceOfShortAndLongTexts) {
  // The plain text is told a word at a time; a byte to escape must be found
  // wherever in the words it stands.
  const std::string replacement = "\xEF\xBF\xBD";
  // Sizes up to 17 take the byte through each position of two eight-byte words and of the one byte
  // left over after them.
  for (std::size_t size = 1; size <= 17; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      // The space and the tilde are the first and last printable ASCII characters and stay plain
      // in both formats, next to 1F and 7F, which do not. None of the bytes is a formula start, so
      // no apostrophe has to be expected when the byte comes first.
      for (char byte : {'\0', '\x1f', ' ', ',', '"', '\\', '~', '\x7f', '\x80', '\xff'}) {
        std::string text(size, 'a');
        text[at] = byte;
        const std::string before(at, 'a'), after(size - at - 1, 'a');
        // Both start out as the plain text; the branches below change just the format that treats
        // the byte specially. A backslash, for instance, changes the JSON and leaves the CSV
        // alone.
        std::string csv = text, json = text;
        if (byte == '\x80' || byte == '\xff') {
          csv = json = before + replacement + after;
        } else if (byte == '\0' || byte == '\x1f' || byte == ',' || byte == '\x7f') {
          csv = "\"" + text + "\"";
        } else if (byte == '"') {
          csv = "\"" + before + "\"\"" + after + "\"";
        }
        if (byte == '\0' || byte == '\x1f' || byte == '\x7f') {
          json = before +
                 (byte == '\0'     ? "\\u0000"
                  : byte == '\x1f' ? "\\u001f"
                                   : "\\u007f") +
                 after;
        } else if (byte == '"' || byte == '\\') {
          json = before + "\\" + byte + after;
        }
        // The byte is printed as a number, since several of these are unprintable; where char is
        // signed, 80 and FF show as -128 and -1.
        EXPECT_EQ(csv_field(text), csv) << size << " " << at << " " << int(byte);
        EXPECT_EQ(json_string(text), "\"" + json + "\"") << size << " " << at << " " << int(byte);
      }
    }
  }
}

// The room functions must never give less than the text can grow to, or a row written into that
// room would run past it. The cases take different ways to grow: a quote doubles in CSV, a stray
// byte becomes the three bytes of the replacement character in both formats, and a control
// character takes six bytes in JSON.
TEST(RecordText, RoomHoldsTheLongestText) {
  const std::vector<std::string> worst = {
      std::string(40, '"'),
      std::string(40, '\x80'),
      std::string(40, '\x01'),
      "=" + std::string(39, '"'),
      std::string(40, '\xE2') + "\x80\xA8",
  };
  for (const std::string& text : worst) {
    EXPECT_LE(csv_field(text).size(), csv_field_room(text.size()));
    EXPECT_LE(json_string(text).size(), json_string_room(text.size()));
  }
  // The JSON bound is exact for this text: 40 control characters of six bytes each and the two
  // quotes make 242 bytes. A larger room would fail here, a smaller one above.
  EXPECT_EQ(json_string(std::string(40, '\x01')).size(), json_string_room(40));
}

TEST(RecordText, Timestamp) {
  // Exactly the size of a timestamp, with no place for a terminating NUL, so the strings below are
  // built with an explicit length. The returned pointer is one past the last character, where the
  // caller goes on writing.
  char text[TIMESTAMP_SIZE];
  EXPECT_EQ(write_timestamp({1999, 3, 14, 22, 30}, text), text + TIMESTAMP_SIZE);
  EXPECT_EQ(std::string(text, TIMESTAMP_SIZE), "1999-03-14T22:30");
  write_timestamp({2004, 12, 1, 0, 5}, text);
  EXPECT_EQ(std::string(text, TIMESTAMP_SIZE), "2004-12-01T00:05");
}

// The cases sit on both sides of the places where the length changes: 7F and 80, 7FF and 800, with
// 10000 as the first of four bytes and 10FFFF as the last code point there is.
TEST(Utf8Text, CharacterOfEachLength) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [character, expected] : cases) {
    char text[4];
    // write_utf8 returns the number of bytes it wrote. It is an argument of the string's
    // constructor, so it has filled the buffer by the time the constructor reads it.
    EXPECT_EQ(std::string(text, write_utf8(character, text)), expected) << character;
  }
}

/// The records of two discs: one with a label and serial, two folders and
/// entries of every kind; one without, whose entries come before any heading.
const std::vector<Record> TWO_DISCS = {
    Disc{"cds/cd07.txt", "SUMMER_99", "SUMMER_99", "1A2B-3C4D"},
    Folder{"D:\\"},
    Entry{"Country", EntryType::folder, std::nullopt, Timestamp{1999, 8, 21, 19, 2}, "COUNTRY", ""},
    Entry{"Song One.mp3", EntryType::file, 4523008, Timestamp{1999, 3, 14, 22, 30}, "SONG01.MP3",
          ""},
    Folder{"D:\\Country"},
    Entry{"Say \"Hi\", =1.mp3", EntryType::file, 0, std::nullopt, "", ""},
    Entry{"Docs", EntryType::link, std::nullopt, Timestamp{2004, 3, 14, 0, 5}, "",
          "C:\\Users\\Docs"},
    DiscEnd{},
    Disc{"-", "standard input", "", ""},
    Folder{""},
    Entry{"Café\r\nnew line.mp3", EntryType::file, 18446744073709551615u,
          Timestamp{2029, 12, 31, 23, 59}, "", ""},
    DiscEnd{},
};

// A row repeats its disc's and folder's fields and comes from an Entry; Disc, Folder and DiscEnd
// make no row of their own. The second disc's listing name, a lone hyphen, gets the apostrophe of
// a formula start. The name with =1 in it gets none, as the sign is not its first character. The
// file of 0 bytes shows 0, while the folder and the link, which have no size, leave the column
// empty. The largest size is the greatest 64-bit unsigned value.
const std::string TWO_DISCS_CSV =
    "\xEF\xBB\xBF"
    "listing,disc,serial,folder,name,type,size,modified,short_name,target\r\n"
    "cds/cd07.txt,SUMMER_99,1A2B-3C4D,D:\\,Country,folder,,1999-08-21T19:02,COUNTRY,\r\n"
    "cds/cd07.txt,SUMMER_99,1A2B-3C4D,D:\\,Song One.mp3,file,4523008,1999-03-14T22:30,"
    "SONG01.MP3,\r\n"
    "cds/cd07.txt,SUMMER_99,1A2B-3C4D,D:\\Country,\"Say \"\"Hi\"\", =1.mp3\",file,0,,,\r\n"
    "cds/cd07.txt,SUMMER_99,1A2B-3C4D,D:\\Country,Docs,link,,2004-03-14T00:05,,"
    "C:\\Users\\Docs\r\n"
    "'-,standard input,,,\"Café\r\nnew line.mp3\",file,18446744073709551615,2029-12-31T23:59,,"
    "\r\n";

// An empty serial, short name or target becomes null, and so does an absent size or time, but an
// empty folder stays an empty string and a size of 0 stays 0. The listing name is a plain hyphen
// here: the apostrophe belongs to CSV alone.
const std::string TWO_DISCS_JSON_LINES =
    "{\"listing\":\"cds/cd07.txt\",\"disc\":\"SUMMER_99\",\"serial\":\"1A2B-3C4D\","
    "\"folder\":\"D:\\\\\",\"name\":\"Country\",\"type\":\"folder\",\"size\":null,"
    "\"modified\":\"1999-08-21T19:02\",\"short_name\":\"COUNTRY\",\"target\":null}\n"
    "{\"listing\":\"cds/cd07.txt\",\"disc\":\"SUMMER_99\",\"serial\":\"1A2B-3C4D\","
    "\"folder\":\"D:\\\\\",\"name\":\"Song One.mp3\",\"type\":\"file\",\"size\":4523008,"
    "\"modified\":\"1999-03-14T22:30\",\"short_name\":\"SONG01.MP3\",\"target\":null}\n"
    "{\"listing\":\"cds/cd07.txt\",\"disc\":\"SUMMER_99\",\"serial\":\"1A2B-3C4D\","
    "\"folder\":\"D:\\\\Country\",\"name\":\"Say \\\"Hi\\\", =1.mp3\",\"type\":\"file\","
    "\"size\":0,\"modified\":null,\"short_name\":null,\"target\":null}\n"
    "{\"listing\":\"cds/cd07.txt\",\"disc\":\"SUMMER_99\",\"serial\":\"1A2B-3C4D\","
    "\"folder\":\"D:\\\\Country\",\"name\":\"Docs\",\"type\":\"link\",\"size\":null,"
    "\"modified\":\"2004-03-14T00:05\",\"short_name\":null,\"target\":\"C:\\\\Users\\\\Docs\"}\n"
    "{\"listing\":\"-\",\"disc\":\"standard input\",\"serial\":null,\"folder\":\"\","
    "\"name\":\"Café\\r\\nnew line.mp3\",\"type\":\"file\",\"size\":18446744073709551615,"
    "\"modified\":\"2029-12-31T23:59\",\"short_name\":null,\"target\":null}\n";

/// The bytes that a `Writer` writes for `records`, through a page buffer of
/// `buffer_size`; a small buffer sends each row through the writer's own.
template <typename Writer>
std::string written(const std::vector<Record>& records, std::size_t buffer_size) {
  std::string file;
  // The sink copies the bytes of each block and returns true to let the page go on; false would
  // mark it as failed.
  PageStream page(
      [&file](std::string_view block) {
        file.append(block);
        return true;
      },
      buffer_size);
  Writer writer(page);
  writer.begin();
  RecordFeed<Writer> feed(writer);
  for (const Record& record : records) feed(record);
  writer.end();
  // What is still in the page's buffer reaches the sink here, so the string is complete only after
  // this call.
  EXPECT_TRUE(page.flush());
  return file;
}

// A row must come out the same whether it fits the buffer or is sent in pieces. The first CSV row
// is 80 bytes long, so it fits a buffer of 100 but not one of 7, and each JSON line here is longer
// than 100.
TEST(RecordWriters, TwoDiscsAtEveryBufferSize) {
  for (std::size_t buffer_size : {PageStream::DEFAULT_BUFFER_SIZE, std::size_t{1000},
                                  std::size_t{100}, std::size_t{7}, std::size_t{1}}) {
    EXPECT_EQ(written<CsvWriter>(TWO_DISCS, buffer_size), TWO_DISCS_CSV) << buffer_size;
    EXPECT_EQ(written<JsonLinesWriter>(TWO_DISCS, buffer_size), TWO_DISCS_JSON_LINES)
        << buffer_size;
  }
}

// With no records at all the CSV still has its byte-order mark and header, so these cannot depend
// on a Disc arriving. JSON Lines has no header, and its file is empty.
TEST(RecordWriters, NoEntriesGiveTheHeaderRowOnlyAndAnEmptyJsonLinesFile) {
  const std::vector<Record> empty_disc = {Disc{"a.txt", "a", "", ""}, Folder{""}, DiscEnd{}};
  const std::string header =
      "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n";
  EXPECT_EQ(written<CsvWriter>({}, PageStream::DEFAULT_BUFFER_SIZE), header);
  EXPECT_EQ(written<CsvWriter>(empty_disc, PageStream::DEFAULT_BUFFER_SIZE), header);
  EXPECT_EQ(written<JsonLinesWriter>(empty_disc, PageStream::DEFAULT_BUFFER_SIZE), "");
}

// Two entries share one disc and one folder, so the same head must stand before both rows. If the
// escaped text were escaped again for the second row, its quotes and apostrophe would double. The
// folder's = is not its first character, so it gets no apostrophe, and its tab is what has it
// quoted. The records end without a DiscEnd, and the rows come out all the same.
TEST(RecordWriters, DiscAndFolderFieldsEscapedOnce) {
  const std::vector<Record> records = {
      Disc{"=cmd|' /C calc'!A0.txt", "My, \"Best\" CD", "MY", "0000-0001"},
      Folder{"\\\\server\\share\\=Tab\tFolder"},
      Entry{"+song.mp3", EntryType::file, 1, Timestamp{1999, 1, 2, 3, 4}, "", ""},
      Entry{"@two", EntryType::file, 2, Timestamp{1999, 1, 2, 3, 4}, "", ""},
  };
  const std::string head =
      "'=cmd|' /C calc'!A0.txt,\"My, \"\"Best\"\" CD\",0000-0001,"
      "\"\\\\server\\share\\=Tab\tFolder\",";
  EXPECT_EQ(written<CsvWriter>(records, 4096),
            "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n" +
                head + "'+song.mp3,file,1,1999-01-02T03:04,,\r\n" + head +
                "'@two,file,2,1999-01-02T03:04,,\r\n");
  const std::string json_head =
      "{\"listing\":\"=cmd|' /C calc'!A0.txt\",\"disc\":\"My, \\\"Best\\\" CD\","
      "\"serial\":\"0000-0001\",\"folder\":\"\\\\\\\\server\\\\share\\\\=Tab\\tFolder\",";
  EXPECT_EQ(written<JsonLinesWriter>(records, 4096),
            json_head +
                "\"name\":\"+song.mp3\",\"type\":\"file\",\"size\":1,"
                "\"modified\":\"1999-01-02T03:04\",\"short_name\":null,\"target\":null}\n" +
                json_head +
                "\"name\":\"@two\",\"type\":\"file\",\"size\":2,"
                "\"modified\":\"1999-01-02T03:04\",\"short_name\":null,\"target\":null}\n");
}

TEST(RecordWriters, NameLongerThanThePageBuffer) {
  // A name of 600,002 bytes whose special characters lie in the middle. The comma makes CSV quote
  // it, which is known only after 300,000 plain bytes although the quote goes first. The literal
  // ends right after \x01 because a hex escape takes in the hex digits that follow it, and b is
  // one.
  const std::string name = std::string(300000, 'a') + ",\x01" + std::string(300000, 'b');
  const std::vector<Record> records = {Disc{"l", "d", "", ""}, Folder{""},
                                       Entry{name, EntryType::file, 5, std::nullopt, "", ""}};
  EXPECT_EQ(written<CsvWriter>(records, PageStream::DEFAULT_BUFFER_SIZE),
            "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n"
            "l,d,,,\"" +
                name + "\",file,5,,,\r\n");
  EXPECT_EQ(written<JsonLinesWriter>(records, PageStream::DEFAULT_BUFFER_SIZE),
            "{\"listing\":\"l\",\"disc\":\"d\",\"serial\":null,\"folder\":\"\",\"name\":\"" +
                std::string(300000, 'a') + ",\\u0001" + std::string(300000, 'b') +
                "\",\"type\":\"file\",\"size\":5,\"modified\":null,\"short_name\":null,"
                "\"target\":null}\n");
}

// After the sink has refused a block, the rest of the records must pass without another block
// being offered, and without a crash. The header with its byte-order mark is 73 bytes, more than
// the buffer of 64, so the page cannot hold it back whole until the end.
TEST(RecordWriters, FailedPageTakesNoMoreRows) {
  int blocks = 0;
  PageStream page(
      [&blocks](std::string_view block) {
        // An empty block is not counted, so the count is of the times the sink was offered bytes.
        blocks += !block.empty();
        return false;
      },
      64);
  CsvWriter writer(page);
  writer.begin();
  RecordFeed<CsvWriter> feed(writer);
  for (const Record& record : TWO_DISCS) feed(record);
  writer.end();
  EXPECT_FALSE(page.flush());
  EXPECT_TRUE(page.failed());
  EXPECT_EQ(blocks, 1);
}

}  // namespace
