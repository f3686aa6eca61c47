/*
 * Checks the catalog page and its text helpers by comparing exact output. page_of sends the
 * records of each disc through a CatalogWriter into a string, in the order begin, Disc, Folder and
 * Entry records, DiscEnd, end and flush; tree_of and totals_of then reduce that page to a short
 * form that a test can compare. The tests cover rounding, escaping, the nesting of folders,
 * totals, titles, output through small buffers and a sink that fails.
 */
#include "output/catalog_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "text/html_text.h"
#include "text/record_text.h"

namespace {

std::string readable(std::uint64_t bytes) {
  char text[32];
  return {text, static_cast<std::size_t>(write_readable_size(bytes, text) - text)};
}

std::string grouped(std::uint64_t number) {
  char text[32];
  return {text, static_cast<std::size_t>(write_grouped_number(number, text) - text)};
}

// Makes room for the longest result first, since html_text_copy writes through a bare pointer,
// then cuts the string to what was written.
std::string html_text(const std::string& text) {
  std::string out(text.size() * HTML_TEXT_MOST_PER_BYTE + HTML_TEXT_SLACK, '\0');
  out.resize(html_text_copy(text, out.data()) - out.data());
  return out;
}

TEST(CatalogPage, ReadableSizes) {
  // Many values stand on the two sides of a rounding edge: 10188 / 1024 is 9.949 and shows 9.9,
  // while 10189 / 1024 is 9.9502 and shows 10.0. At 99.95 the decimal goes, so 102349 shows 100
  // KB.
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

TEST(CatalogPage, GroupedNumbers) {
  EXPECT_EQ(grouped(0), "0");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1000), "1,000");
  EXPECT_EQ(grouped(4523008), "4,523,008");
  EXPECT_EQ(grouped(~0ull), "18,446,744,073,709,551,615");
}

TEST(CatalogPage, HtmlTextAtEveryPlaceInABlock) {
  // The special byte at each place of the 16-byte blocks and of the tail.
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      // A control character is expected as its picture at U+2400 plus its code, so 0x1F gives
      // U+241F (E2 90 9F); DEL, 0x7F, has its own at U+2421.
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
    // The three bytes of the surrogate give three U+FFFD, one for each byte, not one for the
    // whole. A lead byte cut short by & must not swallow it, as the & still has to be escaped.
    for (const auto& [bytes, shown] : std::vector<std::pair<std::string, std::string>>{
             {"\xFF", "\xEF\xBF\xBD"},
             {"\xC3", "\xEF\xBF\xBD"},
             {"\xC3&", "\xEF\xBF\xBD&amp;"},
             {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
             {"\xC3\xA9<", "\xC3\xA9&lt;"},
             {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"}}) {
      const std::string text = std::string(at, 'a') + bytes + "b";
      ASSERT_EQ(html_text(text), std::string(at, 'a') + shown + "b") << at << " " << bytes;
      ASSERT_EQ(html_text(std::string(at, 'a') + bytes), std::string(at, 'a') + shown) << at;
    }
  }
  EXPECT_EQ(html_text("a\xC3"), "a\xEF\xBF\xBD");
  // Quotes, bytes beyond ASCII and a space are text as they are.
  EXPECT_EQ(html_text("\"'` \xC3\xA9\xE2\x80\xA8 "), "\"'` \xC3\xA9\xE2\x80\xA8 ");
  // In a line of text CR, LF and tab each become one space, unlike the tab above, which shows as a
  // picture; 0x01 keeps its picture here too.
  EXPECT_EQ(html_line_text("a\r\nb\tc\x01"), "a  b c\xE2\x90\x81");
}

/// A sink that appends every block to `file`.
PageSink appending_to(std::string& file) {
  // The sink holds a reference, so the string has to outlive the PageStream that calls it; true
  // tells the stream that the block was written.
  return [&file](std::string_view block) {
    file.append(block);
    return true;
  };
}

/// One disc's records, as a source yields them.
struct TestDisc {
  Disc disc;
  // Each path with the entries under it; the path "(none)" makes page_of write no Folder record,
  // which leaves its entries without a folder of their own.
  std::vector<std::pair<std::string, std::vector<Entry>>> folders;
};

Entry file(std::string_view name, std::uint64_t size) {
  Entry entry;
  entry.name = name;
  entry.size = size;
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

std::string page_of(const std::vector<TestDisc>& discs,
                    std::size_t buffer_size = PageStream::DEFAULT_BUFFER_SIZE) {
  std::string file;
  PageStream page(appending_to(file), buffer_size);
  CatalogWriter writer(page, std::nullopt, discs.size());
  writer.begin();
  for (const TestDisc& disc : discs) {
    writer.write(disc.disc);
    for (const auto& [path, entries] : disc.folders) {
      if (path != "(none)") writer.write(Folder{path});
      for (const Entry& entry : entries) writer.write(entry);
    }
    writer.write(DiscEnd{});
  }
  writer.end();
  // The last bytes may still be in the stream's buffer, so the string is whole only after the
  // flush.
  EXPECT_TRUE(page.flush());
  return file;
}

/// The page's folder tree: each folder as its path, nested in brackets.
std::string tree_of(const std::string& page) {
  std::string tree;
  const std::regex tag(
      R"(<div class="folder"><details open><summary><span class="path">([^<]*)</span>|</p></div>)");
  for (std::sregex_iterator it(page.begin(), page.end(), tag), end; it != end; ++it) {
    tree += (*it)[0].str() == "</p></div>" ? "]" : "[" + (*it)[1].str();
  }
  return tree;
}

/// The text of each folder's totals, in the order the folders end.
std::vector<std::string> totals_of(const std::string& page) {
  // The pattern names the class in full, so the disc-totals paragraph is left out; with the tags
  // removed, a size loses the span that carries its exact bytes.
  std::vector<std::string> totals;
  const std::regex folder_totals("<p class=\"totals\">(.*?)</p>");
  const std::regex tag("<[^>]*>");
  for (std::sregex_iterator it(page.begin(), page.end(), folder_totals), end; it != end; ++it) {
    totals.push_back(std::regex_replace((*it)[1].str(), tag, ""));
  }
  return totals;
}

const Disc DISC{"cd.txt", "CD", "CD", "1234-ABCD"};

TEST(CatalogPage, FolderTreeFromThePaths) {
  const struct {
    std::vector<std::string> paths;
    const char* tree;
  } cases[] = {
      {{"D:\\", "D:\\A", "D:\\A\\B", "D:\\C"}, "[D:\\[D:\\A[D:\\A\\B]][D:\\C]]"},
      // A missing folder between: the nearest listed one is the parent.
      {{"D:\\", "D:\\A\\B\\C", "D:\\A\\D"}, "[D:\\[D:\\A\\B\\C][D:\\A\\D]]"},
      // A name that only begins like a sibling's; a child listed ahead of its
      // parent stays where it comes; the same folder twice.
      {{"D:\\A", "D:\\A\\B", "D:\\AB"}, "[D:\\A[D:\\A\\B]][D:\\AB]"},
      {{"D:\\A\\B", "D:\\A", "D:\\AB"}, "[D:\\A\\B][D:\\A][D:\\AB]"},
      {{"D:\\A", "D:\\A\\", "D:\\A\\B"}, "[D:\\A][D:\\A\\[D:\\A\\B]]"},
      // Folders read on Linux, from the root.
      {{"/", "/home", "/home/music", "/srv"}, "[/[/home[/home/music]][/srv]]"},
      {{"/media/cd/", "/media/cd/Jazz"}, "[/media/cd/[/media/cd/Jazz]]"},
      // A network share, and two discs' worth of drives.
      {{"\\\\server\\share", "\\\\server\\share\\Jazz", "E:\\Jazz"},
       "[\\\\server\\share[\\\\server\\share\\Jazz]][E:\\Jazz]"},
  };
  for (const auto& c : cases) {
    TestDisc disc{DISC, {}};
    for (const std::string& path : c.paths) disc.folders.push_back({path, {}});
    EXPECT_EQ(tree_of(page_of({disc})), c.tree) << c.paths.front();
  }
}

TEST(CatalogPage, FolderTotalsCountTheirSubfolders) {
  // Of the entries only files count: the folder entry A and the link add nothing. The files
  // directly in D:\A hold 2048 + 3072 = 5120 bytes, shown as 5.0 KB.
  const TestDisc disc{DISC,
                      {{"D:\\",
                        {of_type("A", EntryType::folder), file("one", 1024),
                         of_type("link", EntryType::link, "D:\\one")}},
                       {"D:\\A", {file("two", 2048), file("three", 3072)}},
                       {"D:\\A\\B", {file("four", 1ull << 40)}},
                       {"D:\\C", {}}}};
  EXPECT_EQ(totals_of(page_of({disc})), (std::vector<std::string>{
                                            "1 file, 1.0 TB",  // D:\A\B
                                            "2 files, 5.0 KB; with subfolders 3 files, 1.0 TB",
                                            "0 files, 0 B",  // D:\C
                                            "1 file, 1.0 KB; with subfolders 4 files, 1.0 TB",
                                        }));
  const std::string page = page_of({disc});
  EXPECT_NE(
      page.find(
          "<p class=\"facts\" id=\"disc-1-facts\">Serial number 1234-ABCD · Listing cd.txt</p>"),
      std::string::npos);
  EXPECT_NE(page.find("<p class=\"disc-totals\">4 folders, 4 files, <span "
                      "title=\"1,099,511,633,920 bytes\">1.0 TB</span></p>\n</section>"),
            std::string::npos);
  EXPECT_NE(page.find("<footer class=\"summary\"><p>1 disc, 4 folders, 4 files, "),
            std::string::npos);
  // An empty folder has no table.
  EXPECT_NE(page.find("D:\\C</span></summary>\n</details><p class=\"totals\">0 files, "),
            std::string::npos);
}

TEST(CatalogPage, Rows) {
  Entry undated = file("undated & <sized>", 731);
  undated.modified.reset();
  Entry unsized = file("unsized", 0);
  unsized.size.reset();
  const std::string page = page_of(
      {{DISC,
        {{"D:\\",
          {file("Song.mp3", 4523008), undated, unsized, of_type("Dir", EntryType::folder),
           of_type("To <x>", EntryType::link, "C:\\<y>"), of_type("Bare", EntryType::link)}}}}});
  const std::string rows = page.substr(page.find("<tbody>\n") + 8);
  // An unset size gives an empty cell with no title, and a link without a target gets no arrow
  // span. Folders and links show their type where a file shows its size.
  EXPECT_EQ(
      rows.substr(0, rows.find("</tbody>")),
      "<tr><td>Song.mp3<td title=\"4,523,008 bytes\">4.3 MB<td>1999-08-19 11:48\n"
      "<tr><td>undated &amp; &lt;sized&gt;<td title=\"731 bytes\">731 B<td>\n"
      "<tr><td>unsized<td><td>1999-08-19 11:48\n"
      "<tr class=\"d\"><td>Dir<td>folder<td>\n"
      "<tr class=\"l\"><td>To &lt;x&gt;<span class=\"t\"> → C:\\&lt;y&gt;</span><td>link<td>\n"
      "<tr class=\"l\"><td>Bare<td>link<td>\n");
}

TEST(CatalogPage, TitleAndHeading) {
  // No disc is written here: the count given to the constructor alone chooses between the singular
  // and the plural title.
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
    // The title has to stay text in both places, so its angle brackets are escaped; CR and LF
    // become a space each, which makes the two spaces expected. Quotes stay, as neither place is
    // an attribute value.
    CatalogWriter writer(page, std::string("</title><script>\r\n\"x\""), 1);
    writer.begin();
    writer.end();
    page.flush();
  }
  EXPECT_NE(file.find("<title>&lt;/title&gt;&lt;script&gt;  \"x\"</title>"), std::string::npos);
  EXPECT_NE(file.find("<h1>&lt;/title&gt;&lt;script&gt;  \"x\"</h1>"), std::string::npos);
}

TEST(CatalogPage, SameBytesThroughAnyBuffer) {
  // Longer than the largest buffer below, 65536, so one name has to pass through in parts. The
  // target grows as well: each of its 30000 "<" becomes four bytes, 120000 in all.
  const std::string long_name(70000, 'n');
  const std::string long_target(30000, '<');
  const std::vector<TestDisc> discs = {
      {DISC,
       {{"(none)", {file("ahead of every folder", 1)}},
        {"D:\\", {file(long_name, 5), of_type("l", EntryType::link, long_target)}},
        {"D:\\A", {file("a", 1)}}}},
      {{"second.txt", "second", "", ""}, {{"", {file("no heading", 2)}}, {"E:\\", {}}}},
  };
  const std::string page = page_of(discs);
  for (std::size_t buffer : {1, 7, 255, 4096, 65536}) {
    EXPECT_EQ(page_of(discs, buffer), page) << buffer;
  }
  EXPECT_NE(page.find("<tr><td>" + long_name + "<td title=\"5 bytes\">"), std::string::npos);
  // Entries with no Folder ahead of them, and a folder with an empty path.
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n') > 0, true);
  EXPECT_EQ(totals_of(page), (std::vector<std::string>{"1 file, 1 B", "1 file, 1 B",
                                                       "1 file, 5 B; with subfolders 2 files, 6 B",
                                                       "1 file, 2 B", "0 files, 0 B"}));
  EXPECT_NE(
      page.find(
          "<h2 id=\"disc-2\">second</h2>\n<p class=\"facts\" id=\"disc-2-facts\">No volume label · "
          "Listing second.txt</p>"),
      std::string::npos);
  // The folder with an empty path is not counted, nor is the group ahead of the first disc's
  // folders, so the summary has 2 + 1 = 3 folders.
  EXPECT_NE(page.find("<p class=\"disc-totals\">1 folder, 1 file, "), std::string::npos);
  EXPECT_NE(page.find("<p>2 discs, 3 folders, 4 files, "), std::string::npos);
  // The second disc holds nothing of the first.
  EXPECT_EQ(tree_of(page),
            "[(ahead of the first folder)][D:\\[D:\\A]]"
            "[(ahead of the first folder)][E:\\]");
}

TEST(CatalogPage, LongNamesBeyondAsciiKeepTheirCharacters) {
  // Two-, three- and four-byte characters across every slice and buffer end.
  for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"}) {
    // The single byte in front shifts the characters: two-byte ones begin at offsets 1, 3, 5 and
    // so on, so a cut at an even offset falls inside one.
    std::string name = "x";
    while (name.size() < 30000) name += character;
    const std::vector<TestDisc> discs = {{{name, name, name, ""}, {{name, {file(name, 1)}}}}};
    const std::string page = page_of(discs);
    EXPECT_EQ(page.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(page.find("<h2 id=\"disc-1\">" + name + "</h2>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"path\">" + name + "</span>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>" + name + "<td"), std::string::npos);
    for (std::size_t buffer : {1, 2, 3, 5, 4099}) EXPECT_EQ(page_of(discs, buffer), page) << buffer;
  }
}

TEST(CatalogPage, FailedWriteShows) {
  // The sink refuses any block that holds bytes, and the page is far longer than the 64-byte
  // buffer, so a write fails midway. The writer's calls go on regardless; the failure has to be
  // remembered until flush and failed report it.
  PageStream page([](std::string_view block) { return block.empty(); }, 64);
  CatalogWriter writer(page, std::nullopt, 1);
  writer.begin();
  writer.write(DISC);
  writer.write(Folder{"D:\\"});
  writer.write(file("x", 1));
  writer.write(DiscEnd{});
  writer.end();
  EXPECT_FALSE(page.flush());
  EXPECT_TRUE(page.failed());
}

}  // namespace
