/*
 * Checks the catalog page writer by feeding it made-up discs and reading the HTML back from a
 * string. Small wrappers turn the pointer-based text functions into ones that yield strings, so
 * tables of input and expected text can cover sizes, numbers, escaping and dates. For whole pages,
 * page_of runs the records through a CatalogWriter and a PageStream in the order the writer takes
 * them: begin, then per disc its Disc, folders, entries and DiscEnd, then end and a flush. data_of
 * and index_of then take the page apart again, one the JSON data blocks and the other the index
 * table, and tree_of turns a block's values into a folder tree. The last tests vary the buffer
 * size and make the sink fail.
 */
#include "output/catalog_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "entry_rows.h"
#include "text/html_text.h"
#include "text/record_text.h"

namespace {

// The writer yields the end of its text, so the length comes from the pointer difference and no
// closing NUL is relied on.
std::string readable(std::uint64_t bytes) {
  char text[32];
  return {text, static_cast<std::size_t>(write_readable_size(bytes, text) - text)};
}

std::string grouped(std::uint64_t number) {
  char text[32];
  return {text, static_cast<std::size_t>(write_grouped_number(number, text) - text)};
}

// The string first gets the room for the worst case, the most bytes one input byte can become plus
// the slack, and is then cut back to the end that html_text_copy yields. Less room would let the
// copy write beyond the string.
std::string html_text(const std::string& text) {
  std::string out(text.size() * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK, '\0');
  out.resize(html_text_copy(text, out.data()) - out.data());
  return out;
}

// The cases stand in pairs on both sides of a rounding edge. 10188 bytes are 9.949 KB and show
// 9.9, while 10189 are 9.9502 and show 10.0. From 100 up the decimal goes: 102349 bytes are
// 99.9502 KB, which would round to 100.0 and shows as 100 KB.
TEST(CatalogPage, ReadableSizes) {
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1075, "1.0 KB"},
      {1076, "1.1 KB"},  // 1.0508 rounds up
      {10188, "9.9 KB"},
      {10189, "10.0 KB"},
      {102348, "99.9 KB"},
      {102349, "100 KB"},
      {1048063, "1023 KB"},
      {1048064, "1.0 MB"},  // 1023.5 KB rounds to the next step
      {4523008, "4.3 MB"},
      {5242880, "5.0 MB"},
      {3000000000, "2.8 GB"},
      {1ull << 40, "1.0 TB"},
      {1ull << 60, "1.0 EB"},
      {~0ull, "16.0 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(readable(c.bytes), c.shown) << c.bytes;
}

// The largest 64-bit number has 20 digits and six commas, 26 characters, which fits the 32 bytes
// that the helper gives.
TEST(CatalogPage, GroupedNumbers) {
  EXPECT_EQ(grouped(0), "0");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1000), "1,000");
  EXPECT_EQ(grouped(4523008), "4,523,008");
  EXPECT_EQ(grouped(~0ull), "18,446,744,073,709,551,615");
}

// Lengths up to 40 cover texts shorter than a block, exact blocks, and two blocks with a tail of
// 8. A control byte is shown as its picture, U+2400 plus its value: a tab (9) is U+2409. DEL has
// its own, U+2421.
TEST(CatalogPage, HtmlTextAtEveryPlaceInABlock) {
  // The special byte at each place of the 16-byte blocks and of the tail.
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [special, shown] :
           std::vector<std::pair<char, std::string>>{{'&', "&amp;"},
                                                     {'<', "&lt;"},
                                                     {'>', "&gt;"},
                                                     {'\t', "\xE2\x90\x89"},
                                                     {'\0', "\xE2\x90\x80"},
                                                     {'\x1F', "\xE2\x90\x9F"},
                                                     {'\x7F', "\xE2\x90\xA1"}}) {
        std::string text(length, 'a');
        text[at] = special;
        const std::string expected =
            std::string(at, 'a') + shown + std::string(length - at - 1, 'a');
        ASSERT_EQ(html_text(text), expected) << length << " " << at;
      }
    }
  }
  // Invalid UTF-8 as U+FFFD, wherever it stands in a block.
  for (std::size_t at = 0; at < 20; ++at) {
    // A broken sequence must not swallow what follows it: after a lone C3 the & is still escaped.
    // The three bytes of a surrogate give three U+FFFD, one for each byte, while valid two- and
    // four-byte characters pass unchanged.
    for (const auto& [bytes, shown] : std::vector<std::pair<std::string, std::string>>{
             {"\xFF", "\xEF\xBF\xBD"},
             {"\xC3", "\xEF\xBF\xBD"},
             {"\xC3&", "\xEF\xBF\xBD&amp;"},
             {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
             {"\xC3\xA9<", "\xC3\xA9&lt;"},
             {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"}}) {
      const std::string text = std::string(at, 'a') + bytes + "b";
      ASSERT_EQ(html_text(text), std::string(at, 'a') + shown + "b") << at << " " << bytes;
      // The same bytes again without the closing b, so that the text ends right at the sequence
      // and nothing may be read beyond it.
      ASSERT_EQ(html_text(std::string(at, 'a') + bytes), std::string(at, 'a') + shown) << at;
    }
  }
  EXPECT_EQ(html_text("a\xC3"), "a\xEF\xBF\xBD");
  // Quotes, bytes beyond ASCII and a space are text as they are.
  EXPECT_EQ(html_text("\"'` \xC3\xA9\xE2\x80\xA8 "), "\"'` \xC3\xA9\xE2\x80\xA8 ");
  // In a line's text CR, LF and tab each become one space, so CR LF gives two. Other control bytes
  // still become pictures, here U+2401 for byte 1.
  EXPECT_EQ(html_line_text("a\r\nb\tc\x01"), "a  b c\xE2\x90\x81");
}

/// A sink that appends every block to `file`.
PageSink appending_to(std::string& file) {
  // The sink holds a reference to the string, so the string must outlive the stream that writes
  // through it. Returning true reports the block as written.
  return [&file](std::string_view block) {
    file.append(block);
    return true;
  };
}

/// One disc's records, as a source yields them.
struct TestDisc {
  Disc disc;
  // Each path with its entries, in page order. The path "(none)" is a mark for entries that come
  // with no Folder record ahead of them, unlike an empty path, which does get a record.
  std::vector<std::pair<std::string, std::vector<Entry>>> folders;
};

Entry file(std::string_view name, std::uint64_t size) {
  Entry entry;
  entry.name = name;
  entry.size = size;
  // One fixed time for all files made here, so that a test can work out the expected minutes once.
  entry.modified = Timestamp{1999, 8, 19, 11, 48};
  return entry;
}

Entry of_type(std::string_view name, EntryType type, std::string_view target = {}) {
  Entry entry;
  entry.name = name;
  entry.type = type;
  entry.target = target;
  return entry;
}

// The writer is told the number of discs up front, because the default title, written by begin,
// depends on it. A smaller buffer_size makes the stream hand over smaller blocks, which must not
// change the page.
std::string page_of(const std::vector<TestDisc>& discs,
                    std::size_t buffer_size = PageStream::DEFAULT_BUFFER_SIZE) {
  std::string file;
  PageStream page(appending_to(file), buffer_size);
  CatalogWriter writer(page, std::nullopt, discs.size());
  writer.begin();
  for (const TestDisc& disc : discs) {
    writer.write(disc.disc);
    for (const auto& [path, entries] : disc.folders) {
      const Folder folder{path == "(none)" ? std::string_view() : std::string_view(path)};
      // For "(none)" the record is skipped, but the entries are still written with an empty folder
      // path.
      if (path != "(none)") writer.write(folder);
      write_entries(writer, folder, entries.data(), entries.size());
    }
    writer.write(DiscEnd{});
  }
  writer.end();
  // The string is read only after a successful flush, since the end of the page may still be in
  // the stream's buffer.
  EXPECT_TRUE(page.flush());
  return file;
}

/// One value of a disc's data: a string (unescaped) or a number's text.
struct DataValue {
  // Tells a quoted value from a bare one, which the text alone can't: a size above 2^53 is written
  // as a string of digits. null counts as a bare value.
  bool is_string;
  std::string text;
};

/// The values of each disc's data block, in the page's order.
std::vector<std::vector<DataValue>> data_of(const std::string& page) {
  std::vector<std::vector<DataValue>> discs;
  const std::string open = "<script type=\"application/json\" class=\"disc-data\">[";
  for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
    at += open.size();
    // The end mark can't turn up inside a value, because the writer escapes < and > in its
    // strings.
    const std::size_t end = page.find("]</script>", at);
    std::vector<DataValue> values;
    for (std::size_t i = at; i < end;) {
      if (page[i] == ',' || page[i] == '\n') {
        ++i;
      } else if (page[i] == '"') {
        std::string text;
        for (++i; page[i] != '"'; ++i) {
          if (page[i] != '\\') {
            text += page[i];
          } else if (page[++i] == 'u') {
            text += "\\u" + page.substr(i + 1, 4);  // kept as written
            i += 4;
          } else {
            text += page[i];
          }
        }
        ++i;
        values.push_back({true, text});
      } else {
        // A bare value runs to the next comma or line end, or to the closing bracket after the
        // last one.
        const std::size_t next = page.find_first_of(",\n]", i);
        values.push_back({false, page.substr(i, std::min(next, end) - i)});
        i = std::min(next, end);
      }
    }
    discs.push_back(values);
  }
  return discs;
}

/// A disc's folder tree from its data: each folder as its depth and path.
std::string tree_of(const std::vector<DataValue>& disc) {
  std::string tree;
  // The first five values belong to the disc, so the rows start at index 5. A row that begins with
  // a number is a folder: its depth, then its path. One that begins with a string is an entry.
  for (std::size_t i = 5; i < disc.size();) {
    if (!disc[i].is_string) {
      tree += "[" + disc[i].text + "]" + disc[i + 1].text;
      i += 2;
    } else {
      // An entry is its name, size and time. A size of -3 marks a link, which has its target as a
      // fourth value; stepping by 3 there would take the target for the next entry's name.
      i += disc[i + 1].text == "-3" ? 4 : 3;
    }
  }
  return tree;
}

/// The page's disc index: each row's cells as text.
std::vector<std::string> index_of(const std::string& page) {
  std::vector<std::string> rows;
  // The dot matches no line end, so each match is one table row, which the page writes on one
  // line.
  const std::regex row("<tr id=\"disc-[0-9]+\">(.*)\n");
  const std::regex tag("<[^>]*>");
  for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it) {
    // Cell starts become bars before the other tags are removed; the other way round, the cells
    // would run together. A name's escaped &lt; isn't a tag and survives.
    const std::string cells = std::regex_replace((*it)[1].str(), std::regex("<td>"), "|");
    rows.push_back(std::regex_replace(std::regex_replace(cells, tag, ""), std::regex("\\| "), "|"));
  }
  return rows;
}

// The fields are listing, name, label and serial. Label and name are equal here, and the index
// then shows CD just once.
const Disc DISC{"cd.txt", "CD", "CD", "1234-ABCD"};

std::string catalog_string(const std::string& text) {
  std::string out(catalog_string_bytes(text.size()), '\0');
  out.resize(write_catalog_string(text, out.data()) - out.data());
  return out;
}

TEST(CatalogPage, DataStringsCannotEndTheirBlock) {
  const struct {
    std::string text, written;
  } cases[] = {
      {"", "\"\""},
      {"plain name.mp3", "\"plain name.mp3\""},
      {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
      {"a & b", "\"a \\u0026 b\""},
      {"\"quoted\" \\ back", "\"\\\"quoted\\\" \\\\ back\""},
      {"tab\there\x01\x1f\x7f", "\"tab\xE2\x90\x89here\xE2\x90\x81\xE2\x90\x9F\xE2\x90\xA1\""},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", "\"line\\u2028para\\u2029\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5\""},
      // Not UTF-8: a stray byte, a cut sequence, a surrogate, overlong forms,
      // beyond U+10FFFF; each byte that begins none as U+FFFD.
      {"\xFF", "\"\xEF\xBF\xBD\""},
      {"a\xC3", "\"a\xEF\xBF\xBD\""},
      {"\xC3<", "\"\xEF\xBF\xBD\\u003c\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE0\x80\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog_string(c.text), c.written) << c.text;
  // The most room a text can take: every byte a control or a < .
  EXPECT_LE(catalog_string(std::string(10, '<')).size(), catalog_string_bytes(10));
}

// The day counts can be checked by hand: 1970 to 1980 is 10 * 365 days plus the leap days of 1972
// and 1976, 3652. The year 2000 is a leap year, so 29 February is day 11016 and 1 March day 11017.
// Times before 1970 are negative.
TEST(CatalogPage, MinutesSince1970) {
  const struct {
    Timestamp time;
    std::int64_t minutes;
  } cases[] = {
      {{1970, 1, 1, 0, 0}, 0},
      {{1970, 1, 1, 0, 1}, 1},
      {{1969, 12, 31, 23, 59}, -1},
      {{1980, 1, 1, 0, 0}, 3652 * 1440},
      {{1999, 8, 19, 11, 48}, 10822 * 1440 + 11 * 60 + 48},
      {{2000, 2, 29, 12, 0}, 11016 * 1440 + 12 * 60},
      {{2000, 3, 1, 0, 0}, 11017 * 1440},
      {{2100, 3, 1, 0, 0}, 47541 * 1440},  // 2100 is no leap year
      {{1601, 1, 1, 0, 0}, -134774LL * 1440},
  };
  for (const auto& c : cases) EXPECT_EQ(minutes_since_1970(c.time), c.minutes) << c.time.year;
}

TEST(CatalogPage, FolderTreeFromThePaths) {
  const struct {
    std::vector<std::string> paths;
    const char* tree;
  } cases[] = {
      {{"D:\\", "D:\\A", "D:\\A\\B", "D:\\C"}, "[0]D:\\[1]D:\\A[2]D:\\A\\B[1]D:\\C"},
      // A missing folder between: the nearest listed one is the parent.
      {{"D:\\", "D:\\A\\B\\C", "D:\\A\\D"}, "[0]D:\\[1]D:\\A\\B\\C[1]D:\\A\\D"},
      // A name that only begins like a sibling's; a child listed ahead of its
      // parent stays where it comes; the same folder twice.
      {{"D:\\A", "D:\\A\\B", "D:\\AB"}, "[0]D:\\A[1]D:\\A\\B[0]D:\\AB"},
      {{"D:\\A\\B", "D:\\A", "D:\\AB"}, "[0]D:\\A\\B[0]D:\\A[0]D:\\AB"},
      {{"D:\\A", "D:\\A\\", "D:\\A\\B"}, "[0]D:\\A[0]D:\\A\\[1]D:\\A\\B"},
      // Folders read on Linux, from the root.
      {{"/", "/home", "/home/music", "/srv"}, "[0]/[1]/home[2]/home/music[1]/srv"},
      {{"/media/cd/", "/media/cd/Jazz"}, "[0]/media/cd/[1]/media/cd/Jazz"},
      // A network share, and two discs' worth of drives.
      {{"\\\\server\\share", "\\\\server\\share\\Jazz", "E:\\Jazz"},
       "[0]\\\\server\\share[1]\\\\server\\share\\Jazz[0]E:\\Jazz"},
  };
  for (const auto& c : cases) {
    TestDisc disc{DISC, {}};
    for (const std::string& path : c.paths) disc.folders.push_back({path, {}});
    const auto discs = data_of(page_of({disc}));
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(tree_of(discs[0]), c.tree) << c.paths.front();
  }
  // A thousand levels deep: each one level below the one before.
  TestDisc deep{DISC, {}};
  std::string path = "D:";
  std::string expected;
  for (int depth = 0; depth < 1000; ++depth) {
    path += "\\d";
    // Each folder also holds a file, so entry rows stand between the folder rows and the depth
    // must carry on across them.
    deep.folders.push_back({path, {file("x.mp3", 1)}});
    expected += "[" + std::to_string(depth) + "]" + path;
  }
  EXPECT_EQ(tree_of(data_of(page_of({deep}))[0]), expected);
}

// Folders are counted by their records, so the entry A adds none, and neither does the empty path
// of the second disc. Links and folders don't count as files. The first disc holds 1024 + 2048 +
// 3072 + 2^30 = 1,073,747,968 bytes, and the second adds 7 for the summary's total.
TEST(CatalogPage, DiscIndexAndSummary) {
  const TestDisc disc{DISC,
                      {{"D:\\",
                        {of_type("A", EntryType::folder), file("one", 1024),
                         of_type("link", EntryType::link, "D:\\one")}},
                       {"D:\\A", {file("two", 2048), file("three", 3072)}},
                       {"D:\\A\\B", {file("four", 1ull << 30)}},
                       {"D:\\C", {}}}};
  // An empty label brings the "no volume label" note, and the markup in the name shows that the
  // index escapes it.
  const TestDisc unlabelled{{"b<i>.txt", "b<i>", "", ""}, {{"", {file("ahead", 7)}}}};
  const std::string page = page_of({disc, unlabelled});
  EXPECT_EQ(index_of(page), (std::vector<std::string>{
                                "CD|1234-ABCD|cd.txt|4|4|1.0 GB|23% of 4.7 GB",
                                "b&lt;i&gt; · no volume label||b&lt;i&gt;.txt|0|1|7 B|0% of 650 MB",
                            }));
  EXPECT_NE(page.find("<meter aria-hidden=\"true\" value=\"0.228\"></meter>"), std::string::npos);
  EXPECT_NE(page.find("<footer class=\"summary\"><p>2 discs, 4 folders, 5 files, <span "
                      "title=\"1,073,747,975 bytes\">1.0 GB</span></p></footer>"),
            std::string::npos);
  // How full: against the smallest kind of disc that holds it.
  const struct {
    std::uint64_t bytes;
    const char* shown;
  } kinds[] = {
      {0, "0% of 650 MB"},
      {681984000, "100% of 650 MB"},
      {681984001, "93% of 700 MB"},
      {737280001, "16% of 4.7 GB"},
      {8543666176, "100% of 8.5 GB"},
      {25025314816, "100% of 25 GB"},
      {25025314817, "more than 25 GB"},
  };
  for (const auto& kind : kinds) {
    const std::string one = page_of({{DISC, {{"D:\\", {file("x", kind.bytes)}}}}});
    const std::string row = index_of(one).at(0);
    EXPECT_EQ(row.substr(row.rfind('|') + 1), kind.shown) << kind.bytes;
  }
}

// A disc is dropped when it has no label, no serial, no folder and no entry. Any one of these
// keeps it, and so does is_folder, even with all of them missing.
TEST(CatalogPage, ADiscOfNothingIsLeftOut) {
  Disc walked{"/media/cd", "cd", "", ""};
  walked.is_folder = true;
  const struct {
    Disc disc;
    std::vector<std::pair<std::string, std::vector<Entry>>> folders;
    bool left_out;
  } cases[] = {
      {{"notes.txt", "notes", "", ""}, {}, true},
      {{"labelled.txt", "labelled", "LABEL", ""}, {}, false},
      {{"serial.txt", "serial", "", "1234-ABCD"}, {}, false},
      {{"heading.txt", "heading", "", ""}, {{"D:\\", {}}}, false},
      {{"entries.txt", "entries", "", ""}, {{"(none)", {file("a.mp3", 1)}}}, false},
      {walked, {}, false},
  };
  for (const auto& c : cases) {
    std::string file;
    PageStream page(appending_to(file));
    // The writer is promised two discs in each case, though one may be left out; the summary must
    // count the discs that the page really holds.
    CatalogWriter writer(page, std::nullopt, 2);
    writer.begin();
    writer.write(DISC);
    writer.write(DiscEnd{});
    writer.write(c.disc);
    for (const auto& [path, entries] : c.folders) {
      const Folder folder{path == "(none)" ? std::string_view() : std::string_view(path)};
      if (path != "(none)") writer.write(folder);
      write_entries(writer, folder, entries.data(), entries.size());
    }
    writer.write(DiscEnd{});
    // The answer is asked for after DiscEnd, when it is known that no more records of the disc
    // will come.
    EXPECT_EQ(writer.left_out_last_disc(), c.left_out) << c.disc.listing;
    writer.end();
    ASSERT_TRUE(page.flush());
    const std::size_t discs = c.left_out ? 1 : 2;
    EXPECT_EQ(data_of(file).size(), discs) << c.disc.listing;
    EXPECT_EQ(index_of(file).size(), discs) << c.disc.listing;
    EXPECT_NE(file.find(c.left_out ? "<p>1 disc, " : "<p>2 discs, "), std::string::npos);
  }
}

// The default title follows the number of discs given to the constructor, singular for 1, though
// no disc is written here. A title of the caller's own is escaped in both places, and its CR LF
// becomes two spaces.
TEST(CatalogPage, TitleAndHeading) {
  for (const auto& [discs, title] : std::vector<std::pair<std::size_t, const char*>>{
           {1, "MP3s on this CD"}, {2, "MP3s on these CDs"}}) {
    std::string file;
    {
      PageStream page(appending_to(file));
      CatalogWriter writer(page, std::nullopt, discs);
      writer.begin();
      writer.end();
      page.flush();
    }
    EXPECT_NE(file.find(std::string("<title>") + title + "</title>"), std::string::npos);
    EXPECT_NE(file.find(std::string("<h1>") + title + "</h1>"), std::string::npos);
  }
  std::string file;
  {
    PageStream page(appending_to(file));
    CatalogWriter writer(page, std::string("</title><script>\r\n\"x\""), 1);
    writer.begin();
    writer.end();
    page.flush();
  }
  EXPECT_NE(file.find("<title>&lt;/title&gt;&lt;script&gt;  \"x\"</title>"), std::string::npos);
  EXPECT_NE(file.find("<h1>&lt;/title&gt;&lt;script&gt;  \"x\"</h1>"), std::string::npos);
}

// The second value of a row is a size or a mark: -1 for a file of unknown size, -2 for a folder,
// -3 for a link. A missing time is null. Sizes up to 2^53 are numbers; larger ones are strings,
// since a JavaScript number can't hold each integer beyond that exactly.
TEST(CatalogPage, Rows) {
  Entry undated = file("undated & <sized>", 731);
  undated.modified.reset();
  Entry unsized = file("unsized", 0);
  unsized.size.reset();
  const std::string page = page_of(
      {{DISC,
        {{"D:\\",
          {file("Song.mp3", 4523008), undated, unsized, of_type("Dir", EntryType::folder),
           of_type("To <x>", EntryType::link, "C:\\<y>"), of_type("Bare", EntryType::link),
           file("exact", 1ull << 53), file("beyond", (1ull << 53) + 1), file("most", ~0ull)}}}}});
  // The folder's own row, depth 0 and its path, with the backslash doubled by JSON. What follows
  // it is the entry rows.
  const std::string start = ",0,\"D:\\\\\"";
  const std::string rows = page.substr(page.find(start) + start.size());
  const std::string minutes = std::to_string(minutes_since_1970({1999, 8, 19, 11, 48}));
  EXPECT_EQ(rows.substr(0, rows.find("]</script>")),
            ",\"Song.mp3\",4523008," + minutes + "\n" +
                ",\"undated \\u0026 \\u003csized\\u003e\",731,null\n"
                ",\"unsized\",-1," +
                minutes + "\n" +
                ",\"Dir\",-2,null\n"
                ",\"To \\u003cx\\u003e\",-3,null,\"C:\\\\\\u003cy\\u003e\"\n"
                ",\"Bare\",-3,null,\"\"\n"
                ",\"exact\",9007199254740992," +
                minutes + "\n" + ",\"beyond\",\"9007199254740993\"," + minutes + "\n" +
                ",\"most\",\"18446744073709551615\"," + minutes + "\n");
  // The disc's names lead its data.
  EXPECT_NE(page.find("class=\"disc-data\">[\"CD\",\"CD\",\"1234-ABCD\",\"cd.txt\",0,0,"),
            std::string::npos);
}

TEST(CatalogPage, SameBytesThroughAnyBuffer) {
  // Longer than the largest buffer tried below. Each < of the target grows to six bytes, so that
  // string takes 180,000 bytes on the page.
  const std::string long_name(70000, 'n');
  const std::string long_target(30000, '<');
  const std::vector<TestDisc> discs = {
      {DISC,
       {{"(none)", {file("ahead of every folder", 1)}},
        {"D:\\", {file(long_name, 5), of_type("l", EntryType::link, long_target)}},
        {"D:\\A", {file("a", 1)}}}},
      {{"second.txt", "second", "", ""}, {{"", {file("no heading", 2)}}, {"E:\\", {}}}},
  };
  // The page through the default buffer is the one the others are compared with.
  const std::string page = page_of(discs);
  for (std::size_t buffer : {1, 7, 255, 4096, 65536}) {
    EXPECT_EQ(page_of(discs, buffer), page) << buffer;
  }
  const auto data = data_of(page);
  ASSERT_EQ(data.size(), 2u);
  // Entries with no Folder ahead of them are in a folder with an empty path.
  EXPECT_EQ(tree_of(data[0]), "[0][0]D:\\[1]D:\\A");
  EXPECT_EQ(tree_of(data[1]), "[0][0]E:\\");
  // Five values for the disc, two for each of three folders, three for each of three files and
  // four for the link: 5 + 6 + 9 + 4 = 24. By the same count the long name is at index 12 and the
  // link's target at 18.
  ASSERT_EQ(data[0].size(), 24u);
  // Compared inside EXPECT_TRUE, so a failure doesn't print 70,000 characters.
  EXPECT_TRUE(data[0][12].text == long_name);
  std::string target;
  for (int i = 0; i < 30000; ++i) target += "\\u003c";
  EXPECT_TRUE(data[0][18].text == target);
  // The empty path has a row in the tree but isn't counted as a folder: the first disc shows 2
  // folders and 3 files.
  EXPECT_EQ(index_of(page), (std::vector<std::string>{
                                "CD|1234-ABCD|cd.txt|2|3|7 B|0% of 650 MB",
                                "second · no volume label||second.txt|1|1|2 B|0% of 650 MB"}));
  EXPECT_NE(page.find("<p>2 discs, 3 folders, 4 files, "), std::string::npos);
}

TEST(CatalogPage, LongNamesBeyondAsciiKeepTheirCharacters) {
  // Two-, three- and four-byte characters across every slice and buffer end.
  for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"}) {
    // The single x puts the lead bytes of the two- and four-byte characters at odd offsets, so a
    // cut at an even offset in the name falls inside a character.
    std::string name = "x";
    while (name.size() < 30000) name += character;
    const std::vector<TestDisc> discs = {{{name, name, name, ""}, {{name, {file(name, 1)}}}}};
    const std::string page = page_of(discs);
    // A character cut in two and decoded in halves would show up as U+FFFD.
    EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(page.find("[\"" + name + "\",\"" + name + "\",\"\",\"" + name + "\",0,0,\"" + name +
                        "\",\"" + name + "\",1,"),
              std::string::npos);
    EXPECT_NE(page.find("<th scope=\"row\">" + name + "<td>"), std::string::npos);
    // Buffers of 1 to 3 bytes can't hold a four-byte character whole, so it has to cross from one
    // block to the next unharmed.
    for (std::size_t buffer : {1, 2, 3, 5, 4099}) EXPECT_EQ(page_of(discs, buffer), page) << buffer;
  }
}

TEST(CatalogPage, FailedWriteShows) {
  // The sink refuses any block with bytes in it. With a 64-byte buffer the failure comes early,
  // and the remaining calls must still run through; flush and failed then both report it.
  PageStream page([](std::string_view block) { return block.empty(); }, 64);
  CatalogWriter writer(page, std::nullopt, 1);
  writer.begin();
  writer.write(DISC);
  writer.write(Folder{"D:\\"});
  const Entry x = file("x", 1);
  write_entries(writer, Folder{"D:\\"}, &x, 1);
  writer.write(DiscEnd{});
  writer.end();
  EXPECT_FALSE(page.flush());
  EXPECT_TRUE(page.failed());
}

}  // namespace
