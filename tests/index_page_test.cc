#include "output/index_page.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string EMPTY_PAGE =
    "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nMP3s on this CD\r\n\r\n</font>\r\n\r\n<br>"
    "\r\n\r\n</body>\r\n</html>";

/// A sink that appends every block to `file`.
PageSink appending_to(std::string& file) {
  return [&file](std::string_view block) {
    file.append(block);
    return true;
  };
}

/// The page bytes written for `names`, through a buffer of `buffer_size`.
std::string page_of(const std::vector<std::string>& names,
                    std::size_t buffer_size = PageStream::DEFAULT_BUFFER_SIZE) {
  std::string file;
  PageStream page(appending_to(file), buffer_size);
  write_page_header(page);
  for (const std::string& name : names) write_entry_line(page, name);
  write_page_footer(page);
  EXPECT_TRUE(page.flush());
  return file;
}

/// Names of every length up to `most` bytes, of plain letters with a byte of
/// `specials` at each place in turn and an '&' `gap` bytes after it, each
/// given to `take` with that place (its length where there is none).
template <typename Take>
void for_names_with_specials(std::size_t most, std::string_view specials, std::size_t gap,
                             Take take) {
  for (std::size_t size = 0; size <= most; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string name(size, 'n');
      if (at < size) name[at] = specials[at % specials.size()];
      if (at + gap < size) name[at + gap] = '&';
      take(name, at);
    }
  }
}

TEST(IndexPage, PageWithoutEntries) {
  EXPECT_EQ(page_of({}), EMPTY_PAGE);
  EXPECT_EQ(EMPTY_PAGE.size(), 89u);
}

TEST(IndexPage, TitleIsEscapedInTheHeading) {
  std::string file;
  PageStream page(appending_to(file));
  write_page_header(page, "Rock & <Roll>");
  write_page_footer(page);
  EXPECT_TRUE(page.flush());
  EXPECT_EQ(file,
            "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nRock &amp; &lt;Roll&gt;\r\n\r\n</font>"
            "\r\n\r\n<br>\r\n\r\n</body>\r\n</html>");
}

TEST(IndexPage, EmptyNameWithoutData) {
  std::string file;
  PageStream page(appending_to(file));
  write_entry_line(page, std::string_view());
  EXPECT_TRUE(page.flush());
  EXPECT_EQ(file, "\r\n<br>");
}

TEST(IndexPage, EntryLinesInOrderBetweenHeaderAndFooter) {
  EXPECT_EQ(page_of({"A", "", "B", "A"}),
            "<html>\r\n<body>\r\n<font size = 5>\r\n\r\nMP3s on this CD\r\n\r\n</font>\r\n\r\n<br>"
            "\r\n<br>A\r\n<br>\r\n<br>B\r\n<br>A"
            "\r\n\r\n</body>\r\n</html>");
}

TEST(IndexPage, NamesAreEscapedAndOtherwiseUnchanged) {
  const std::pair<std::string, std::string> cases[] = {
      {"Midnight & Rain.mp3", "Midnight &amp; Rain.mp3"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"&&<<>>", "&amp;&amp;&lt;&lt;&gt;&gt;"},
      {"&amp;", "&amp;amp;"},
      {"  Caf\xe9\t\"quoted\" 'x' \r", "  Caf\xe9\t\"quoted\" 'x' \r"},
  };
  for (const auto& [name, written] : cases) {
    const std::string page = page_of({name});
    EXPECT_EQ(page.substr(EMPTY_PAGE.size() - 20, page.size() - EMPTY_PAGE.size()),
              "\r\n<br>" + written)
        << name;
  }
}

// A large buffer takes names through the escaped copy, 16 bytes at a time; a
// buffer too small for it, through runs of plain bytes. Both must agree for a
// special byte at every place of a name of every length up to a few blocks.
TEST(IndexPage, EscapedCopyAgreesWithPlainRuns) {
  std::vector<std::string> names;
  for_names_with_specials(50, "&<>", 5,
                          [&](const std::string& name, std::size_t) { names.push_back(name); });
  names.push_back(std::string(10000, '&'));  // more than one slice of the copy
  EXPECT_EQ(page_of(names), page_of(names, 64));
}

// An ASCII piece goes through write_ascii as through write, escapes and NULs
// at every place of names up to a few blocks and beyond one slice of the
// copy; a piece with a byte from 0x80 on, wherever it is, writes nothing.
TEST(IndexPage, AsciiPieceWrittenAsByWriteOrNotAtAll) {
  const auto line_of = [](std::string_view name, bool ascii_only, bool& taken) {
    std::string file;
    PageStream page(appending_to(file));
    EntryLine entry(page);
    taken = ascii_only ? entry.write_ascii(name) : (entry.write(name), true);
    EXPECT_TRUE(page.flush());
    return file;
  };
  std::vector<std::string> names = {std::string(5000, 'n'), std::string(5000, '&')};
  for_names_with_specials(40, std::string_view("&<>\0", 4), 3,
                          [&](const std::string& name, std::size_t) { names.push_back(name); });
  for (const std::string& name : names) {
    bool taken = false;
    EXPECT_EQ(line_of(name, true, taken), line_of(name, false, taken)) << name;
    EXPECT_TRUE(taken) << name;
    for (std::size_t at : {std::size_t{0}, name.size() / 2, name.size() - 1}) {
      if (name.empty()) break;
      std::string high = name;
      high[at] = '\xe9';
      EXPECT_EQ(line_of(high, true, taken), "\r\n<br>") << high;
      EXPECT_FALSE(taken) << high;
    }
  }
}

// A whole name's line, written at once into no more room than it is given,
// is the line that its decoder writes: an ASCII name, escapes and NULs at
// every place, and one with a byte from 0x80 on anywhere, a UTF-8 sequence
// cut short at its end too.
TEST(IndexPage, WholeLineIsTheDecodedLine) {
  std::vector<std::string> names;
  for_names_with_specials(40, std::string_view("&<>\0", 4), 3,
                          [&](const std::string& name, std::size_t at) {
                            names.push_back(name);
                            if (at < name.size()) {
                              names.push_back(name.substr(0, at) + "\xc3\xa9" + name.substr(at));
                            }
                          });
  names.push_back(std::string(5000, '&') + "\xe2\x82");
  for (const char* page_name : {"utf-8", "437"}) {
    NameDecoder decoder(*find_code_page(page_name));
    for (const std::string& name : names) {
      std::string decoded;
      PageStream page(appending_to(decoded));
      write_entry_line(page, name, &decoder);
      EXPECT_TRUE(page.flush());
      std::vector<char> room(EntryLine::most_bytes(name.size()) + NameDecoder::TEXT_SLACK);
      char* const end = EntryLine::write_whole(name, decoder, room.data());
      EXPECT_EQ(std::string(room.data(), end), decoded) << page_name << " " << name;
    }
  }
}

TEST(IndexPage, SameBytesWhateverTheBufferSize) {
  const std::vector<std::string> names = {"a & b", std::string(100, 'n'), "", "<x>"};
  const std::string expected = page_of(names);
  for (std::size_t buffer_size : {1, 2, 5, 7, 64}) {
    EXPECT_EQ(page_of(names, buffer_size), expected) << buffer_size;
  }
}

// A name written in two pieces, cut at every place, gives the line that the
// whole name gives: an escape never depends on where a piece ends.
TEST(IndexPage, EntryLineInPiecesIsTheWholeLine) {
  const std::string name = "a&<b>&";
  const std::string whole = page_of({name});
  for (std::size_t cut = 0; cut <= name.size(); ++cut) {
    std::string file;
    PageStream page(appending_to(file));
    write_page_header(page);
    EntryLine entry(page);
    entry.write(std::string_view(name).substr(0, cut));
    entry.write(std::string_view(name).substr(cut));
    write_page_footer(page);
    EXPECT_TRUE(page.flush());
    EXPECT_EQ(file, whole) << cut;
  }
}

// With a decoder, a sequence cut by a piece's end is whole again in the next
// piece, and one that the name cuts short ends with the line.
TEST(IndexPage, DecodedEntryLinesInPieces) {
  const std::string name = "Caf\xc3\xa9 <\xe2\x82";
  for (std::size_t buffer_size :
       {std::size_t{1}, std::size_t{7}, PageStream::DEFAULT_BUFFER_SIZE}) {
    for (std::size_t cut = 0; cut <= name.size(); ++cut) {
      std::string file;
      PageStream page(appending_to(file), buffer_size);
      NameDecoder decoder(*find_code_page("utf-8"));
      EntryLine entry(page, &decoder);
      entry.write(std::string_view(name).substr(0, cut));
      entry.write(std::string_view(name).substr(cut));
      entry.end();
      write_entry_line(page, "\xac", &decoder);
      EXPECT_TRUE(page.flush());
      EXPECT_EQ(file, "\r\n<br>Caf&#233; &lt;&#65533;\r\n<br>&#65533;")
          << cut << " " << buffer_size;
    }
  }
}

// A long name, in the page buffer's room and through a buffer too small for it.
TEST(IndexPage, LongDecodedNameWhateverTheBufferSize) {
  std::string name, text;
  for (int i = 0; i < 2000; ++i) {
    name += "ab\x82<\x94 ";
    text += "ab&#233;&lt;&#246; ";
  }
  for (std::size_t buffer_size : {std::size_t{64}, PageStream::DEFAULT_BUFFER_SIZE}) {
    std::string file;
    PageStream page(appending_to(file), buffer_size);
    NameDecoder decoder(*find_code_page("437"));
    write_entry_line(page, name, &decoder);
    EXPECT_TRUE(page.flush());
    EXPECT_EQ(file, "\r\n<br>" + text) << buffer_size;
  }
}

}  // namespace
