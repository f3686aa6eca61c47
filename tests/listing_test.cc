// End-to-end tests of how the listing is read: the listings of every kind in
// examples/, the warning for a listing without entries, names of any length in
// little memory, and a run that stops at its first failed page write, or
// reports one that failed behind the scan.
#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "one_processor.h"
#include "program_run.h"

namespace {

using ListingTest = ProgramTest;
using namespace std::string_literals;

struct ExampleCase {
  const char* listing;  // in examples/
  std::vector<std::string> entry_lines;
};

const ExampleCase EXAMPLES[] = {
    {"windows98-us.txt",
     {"Country", "Jazz", "playlist.m3u", ".", "..", "01 - Back Road Blues.mp3",
      "02 - River &amp; Rail.mp3", ".", "..", "Softly, As In A Morning Sunrise.mp3"}},
    {"windows98-german.txt",
     {"Schlager", "Rock", "Liste.m3u", ".", "..", "01 - Sommernacht am Meer.mp3",
      "02 - Rote Rosen.mp3", ".", "..", "Strasse nach Norden.mp3"}},
    {"dos-mode.txt", {"ROCK", "JAZZ", "README.TXT", "SONG01.MP3", "SONG02.MP3", "LICENSE"}},
    {"windows-xp-us.txt",
     {"Driving Songs", "Road Trip.m3u", ".", "..", "01 - Highway at Dawn.mp3",
      "02 - Rest Stop &lt;Live&gt;.mp3", "03 - Last Exit.mp3"}},
    {"windows10-german.txt",
     {".", "..", "Alben", "Archiv", "Neueste.m3u", "Live im Park [2019].mp3"}},
    {"iso-dates.txt", {".", "..", "Maple Leaf Rag.mp3", "Northern Lights.mp3"}},
    {"french.txt", {".", "..", "La Mer.mp3", "Sous le ciel de Paris.mp3"}},
    {"network-share.txt",
     {".", "..", "Blues", "Crossroads.mp3", ".", "..", "Sweet Home Chicago.mp3"}},
    // Listings that say their encoding: names written as UTF-8, in references.
    {"powershell51-us.txt",
     {"Jazz", "Mot&#246;rhead", "Latest", "Caf&#233; del Mar.mp3", "playlist.m3u",
      "Rock &amp; Roll &lt;Live&gt;.mp3", "Softly, As In A Morning Sunrise.mp3",
      "&#38899;&#27005; &#127927; Saxophone.mp3"}},
    {"cmd-unicode.txt",
     {"Jazz", "Caf&#233; del Mar.mp3", ".", "..", "&#38899;&#27005; &#127927; Saxophone.mp3"}},
    {"utf8-bom.txt",
     {"Schlager", "Gr&#252;&#223;e aus M&#252;nchen.mp3", "&#199;a &amp; &#231;a &lt;Remix&gt;.mp3",
      ".", "..", "Tr&#228;nen l&#252;gen nicht.mp3"}},
    // Without a mark, names in the code page of the listing's language, or
    // in UTF-8 where they are valid UTF-8 (PowerShell 7); 437 where the
    // listing tells no language.
    {"powershell7-german.txt",
     {"Jazz", "Lieder f&#252;r dich", "Gr&#252;&#223;e aus M&#252;nchen.mp3", "Neueste.m3u",
      "Softly, As In A Morning Sunrise.mp3", "Neueste.m3u"}},
    {"russian-866.txt",
     {".", "..", "&#1050;&#1072;&#1083;&#1080;&#1085;&#1082;&#1072;.mp3",
      "&#1055;&#1086;&#1076;&#1084;&#1086;&#1089;&#1082;&#1086;&#1074;&#1085;&#1099;&#1077; "
      "&#1074;&#1077;&#1095;&#1077;&#1088;&#1072;.mp3"}},
    {"accented-437.txt",
     {"Caf&#233; del Mar.mp3", "M&#246;tley Cr&#252;e", "Ni&#241;os del Sol.mp3"}},
};

TEST_F(ListingTest, ConvertsAListingOfEachKind) {
  for (const ExampleCase& example : EXAMPLES) {
    const std::string listing = read_file(fs::path(CDLISTPAGE_EXAMPLES) / example.listing);
    ASSERT_FALSE(listing.empty()) << example.listing;
    write_file("listing.txt", listing);
    const RunResult result = run("", {"listing.txt", "page.htm"});
    EXPECT_EQ(result.status, 0) << example.listing;
    EXPECT_EQ(result.err, "") << example.listing;
    EXPECT_EQ(read_file("page.htm"), page_with(example.entry_lines)) << example.listing;
  }
}

// A PowerShell table whose lines do not fit its columns loses none of them in
// silence: one warning for the table, and the run goes on.
TEST_F(ListingTest, TableLinesThatDoNotFitTheColumnsAreReported) {
  std::string table =
      "\r\n    Directory: D:\\Music\r\n\r\n"
      "Mode                 LastWriteTime         Length Name\r\n"
      "----                 -------------         ------ ----\r\n"
      "d----          14.03.2021    22:30                Jazz\r\n";
  for (const char* name :
       {"Mot\xC3\xB6rhead.mp3", "Two.mp3", "Three.mp3", "Four.mp3", "Five.mp3"}) {
    table += "-a---         13.03.2021    07:12        4523008 " + std::string(name) + "\r\n";
  }
  write_file("list.txt",
             table + "-a---          13.03.2021    07:12        4523008 Fits.mp3\r\n\r\n");
  const std::string warning =
      "cdlistpage: list.txt: 5 lines of the table under D:\\Music could not be read by its "
      "columns; the first is line 7\n";
  const RunResult result = run("", {"list.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, warning);
  EXPECT_EQ(read_file("page.htm"), page_with({"Jazz", "Fits.mp3"}));
  const RunResult records = run("", {"--format", "csv", "-o", "-", "list.txt"});
  EXPECT_EQ(records.status, 0);
  EXPECT_EQ(records.err, warning);
  EXPECT_EQ(std::count(records.out.begin(), records.out.end(), '\n'), 3);  // the header, 2 rows
}

// A NUL in a name keeps the name whole, in the page and in the records, as
// U+FFFD; the page's run warns once.
TEST_F(ListingTest, NamesWithANulAreKeptWhole) {
  write_file("list.txt",
             "SONG     MP3  1,024  07-04-99  8:15p Na\0me.mp3\r\n"
             "03/14/2004  10:30 PM         4,523,008 Two\0\0.mp3\r\n"
             "SONG     MP3  1,024  07-04-99  8:15p Plain.mp3\r\n"s);
  const RunResult page = run("", {"list.txt", "-"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out, page_with({"Na&#65533;me.mp3", "Two&#65533;&#65533;.mp3", "Plain.mp3"}));
  const std::string warning =
      "cdlistpage: list.txt: a NUL byte in a name is written as U+FFFD; the first such name is "
      "on line 1\n";
  EXPECT_EQ(page.err, warning);
  const RunResult records = run("", {"--format", "jsonl", "-o", "-", "list.txt"});
  EXPECT_EQ(records.status, 0);
  EXPECT_EQ(records.err, warning);
  for (const char* name : {"\"Na\xEF\xBF\xBDme.mp3\"", "\"Two\xEF\xBF\xBD\xEF\xBF\xBD.mp3\""}) {
    EXPECT_NE(records.out.find(name), std::string::npos) << name << "\n" << records.out;
  }
}

// Without --codepage, a page of names beyond ASCII is the one that their own
// code page makes; --codepage raw writes their bytes as they are, and an
// ASCII listing's page is the same either way.
TEST_F(ListingTest, NamesInTheListingsOwnCodePage) {
  for (const char* example : {"windows10-japanese", "windows10-chinese-traditional"}) {
    const fs::path examples(CDLISTPAGE_EXAMPLES);
    fs::copy_file(examples / (std::string(example) + ".txt"), "listing.txt",
                  fs::copy_options::overwrite_existing);
    const RunResult result = run("", {"listing.txt", "page.htm"});
    EXPECT_EQ(result.status, 0) << example;
    EXPECT_EQ(read_file("page.htm"), read_file(examples / (std::string(example) + ".htm")))
        << example;
  }
  // A German listing's names in 850, where 0x9B is an o with a stroke (a cent
  // sign in 437); a UTF-8 name as UTF-8; a lone byte that is no UTF-8 in 850.
  write_file("german.txt",
             " Datentr\x84ger in Laufwerk D: ist MUSIK\r\n\r\n Verzeichnis von D:\\\r\n\r\n"
             "14.03.2021  22:30         1.024 Die \x8Erzte \x9B.mp3\r\n"
             "14.03.2021  22:30         1.024 Gr\xC3\xBC\xC3\x9F"
             "e.mp3\r\n"
             "14.03.2021  22:30         1.024 Caf\x82.mp3\r\n");
  const RunResult result = run("", {"german.txt", "-"});
  EXPECT_EQ(result.out,
            page_with({"Die &#196;rzte &#248;.mp3", "Gr&#252;&#223;e.mp3", "Caf&#233;.mp3"}));
  const RunResult raw = run("", {"--codepage", "raw", "german.txt", "-"});
  EXPECT_EQ(raw.out, page_with({"Die \x8Erzte \x9B.mp3",
                                "Gr\xC3\xBC\xC3\x9F"
                                "e.mp3",
                                "Caf\x82.mp3"}));
  for (const char* ascii : {"cd-listing.txt", "windows98-us.txt", "windows10-german.txt"}) {
    fs::copy_file(fs::path(CDLISTPAGE_EXAMPLES) / ascii, "ascii.txt",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(run("", {"ascii.txt", "-"}).out, run("", {"--codepage", "raw", "ascii.txt", "-"}).out)
        << ascii;
  }
}

// A listing with a byte-order mark or in UTF-16 says its own encoding: its
// names are UTF-8 whatever --codepage names; any other listing follows it.
TEST_F(ListingTest, UnicodeListingsSayTheirOwnEncoding) {
  const struct {
    const char* listing;
    std::vector<std::string> arguments;
    std::string first_entry;
  } cases[] = {
      {"powershell51-us.txt", {"--codepage", "437"}, "Jazz\r\n<br>Mot&#246;rhead"},
      {"utf8-bom.txt", {"--codepage", "850"}, "Schlager\r\n<br>Gr&#252;&#223;e"},
      {"powershell7-german.txt", {"--codepage", "utf-8"}, "Jazz\r\n<br>Lieder f&#252;r dich"},
      {"powershell7-german.txt", {"--codepage", "850"}, "Jazz\r\n<br>Lieder f&#9500;&#9565;r dich"},
  };
  for (const auto& c : cases) {
    fs::copy_file(fs::path(CDLISTPAGE_EXAMPLES) / c.listing, c.listing,
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {c.listing, "page.htm"});
    const RunResult result = run("", arguments);
    EXPECT_EQ(result.status, 0) << c.listing;
    EXPECT_EQ(result.err, "") << c.listing;
    EXPECT_EQ(read_file("page.htm").substr(HEADER.size() + 6, c.first_entry.size()), c.first_entry)
        << c.listing << " " << c.arguments[1];
  }
}

// A UTF-16 listing through the real read-ahead, long enough for many chunks,
// with surrogate pairs and CR LF at every place relative to their ends; and
// one read from standard input, which is read as it comes. On four
// processors or more, the file's text is read in parts; on one, as a stream,
// decoded on the thread that reads it ahead.
TEST_F(ListingTest, LongUtf16Listing) {
  std::string text, page_text;
  for (int i = 0; i < 20000; ++i) {
    const std::string number = std::to_string(i);
    text += "SONG     MP3  1,024  07-04-99  8:15p Song \xF0\x9F\x8E\xB7 " + number + "\r\n";
    page_text += "\r\n<br>Song &#127927; " + number;
  }
  std::string listing = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size();) {
    // The ASCII and the one character beyond it of this text in UTF-16.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      listing += text[i++];
      listing += '\0';
    } else {
      listing += "\x3C\xD8\xB7\xDF";  // U+1F3B7 as D83C DFB7
      i += 4;
    }
  }
  write_file("long.txt", listing);
  const std::string expected = HEADER + page_text + FOOTER;
  EXPECT_EQ(run("", {"long.txt", "page.htm"}).status, 0);
  EXPECT_EQ(read_file("page.htm"), expected);
  const RunResult piped = run(listing, {"-", "-"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, expected);
#ifndef _WIN32
  std::thread([&] {
    ASSERT_TRUE(allow_one_processor());
    EXPECT_EQ(run("", {"long.txt", "one.htm"}).status, 0);
  }).join();
  EXPECT_EQ(read_file("one.htm"), expected);
#endif
}

// The warnings of a PowerShell table's unread lines name the heading above the
// table where the scan's chunk holds it, and the chunks of a UTF-16 listing's
// text end where those of the same text in 8 bits do, on every path: read in
// parts on four processors or more, decoded front to back on one. The scan
// reads a listing's first 16 KiB, then 128 KiB at a time; one table's heading
// ends right where the third chunk begins, above its column header.
TEST_F(ListingTest, UnreadTableWarningsAreTheSameInUtf16OnEveryPath) {
  std::string rows;
  for (int i = 0; i < 30; ++i) {
    rows +=
        "-a----         3/14/2004  10:30 PM        4523008 Song " + std::to_string(i) + ".mp3\r\n";
  }
  const auto table = [&rows](const std::string& folder) {
    return "    Directory: C:\\Music\\" + folder +
           "\r\n\r\n\r\n"
           "Mode                 LastWriteTime         Length Name\r\n"
           "----                 -------------         ------ ----\r\n"
           "-a----         3/14/2004  not a time      4523008 Odd.mp3\r\n" +
           rows + "\r\n\r\n";
  };
  const std::size_t third_chunk = 16 * 1024 + 128 * 1024;
  const std::string edge_heading = "    Directory: C:\\Music\\Edge\r\n";
  std::string text = "\r\n";
  for (int i = 0;
       text.size() + table("F" + std::to_string(i)).size() + edge_heading.size() + 8 < third_chunk;
       ++i) {
    text += table("F" + std::to_string(i));
  }
  text += std::string(third_chunk - text.size() - edge_heading.size() - 4, 'x') + "\r\n\r\n";
  text += table("Edge");
  ASSERT_EQ(text.find(edge_heading) + edge_heading.size(), third_chunk);
  for (int i = 0; i < 20; ++i) text += table("G" + std::to_string(i));
  std::string utf16 = "\xFF\xFE";
  for (const char c : text) (utf16 += c) += '\0';

  const auto warnings_on_both_paths = [this](const std::string& listing) {
    write_file("listing.txt", listing);
    std::vector<std::string> warnings{run("", {"listing.txt", "page.htm"}).err};
#ifndef _WIN32
    std::thread([&] {
      ASSERT_TRUE(allow_one_processor());
      warnings.push_back(run("", {"listing.txt", "one.htm"}).err);
    }).join();
#endif
    return warnings;
  };
  const std::vector<std::string> eight_bit = warnings_on_both_paths(text);
  // The edge table's heading is not in the chunk of its column header.
  EXPECT_NE(eight_bit[0].find("1 line of a table could not"), std::string::npos) << eight_bit[0];
  EXPECT_NE(eight_bit[0].find("under C:\\Music\\G19 could not"), std::string::npos);
  for (const std::string& warnings : warnings_on_both_paths(utf16)) {
    EXPECT_EQ(warnings, eight_bit[0]);
  }
  for (const std::string& warnings : eight_bit) EXPECT_EQ(warnings, eight_bit[0]);
}

// Listings whose names are in a double-byte code page, each beside its page:
// second bytes that are \, [ or ] (ソ, 表, 予 and ゾ in 932; 功, 許, 蓋 and 包
// in 950) stay part of their characters, and the link targets are cut at the
// right "]"; the 950 listing has its AM/PM markers ahead of the times.
TEST_F(ListingTest, ConvertsDoubleByteListingsToTheirPages) {
  const std::pair<const char*, const char*> examples[] = {
      {"windows10-japanese", "932"},
      {"windows10-chinese-traditional", "950"},
  };
  for (const auto& [example, code_page] : examples) {
    const fs::path listing = fs::path(CDLISTPAGE_EXAMPLES) / (std::string(example) + ".txt");
    write_file("listing.txt", read_file(listing));
    const RunResult result = run("", {"--codepage", code_page, "listing.txt", "page.htm"});
    EXPECT_EQ(result.status, 0) << example;
    EXPECT_EQ(result.err, "") << example;
    const std::string expected =
        read_file(fs::path(CDLISTPAGE_EXAMPLES) / (std::string(example) + ".htm"));
    ASSERT_FALSE(expected.empty()) << example;
    EXPECT_EQ(read_file("page.htm"), expected) << example;
  }
}

// A Windows 95/98 heading's folders are told apart once decoded: the long
// name 図表 ends with the byte 0x5C (表 is 0x95 0x5C), which is no '\\'.
TEST_F(ListingTest, RecordsTellAHeadingsFoldersApartOnceDecoded) {
  write_file("japanese98.txt",
             " Volume in drive D is JCD\r\n Directory of D:\\\r\n\r\n"
             "HYOU         <DIR>        03-14-99 10:30p \x90}\x95\\\r\n"
             " Directory of D:\\HYOU\r\n\r\n"
             "SUB          <DIR>        03-14-99 10:30p \x83T\x83u\r\n"
             " Directory of D:\\HYOU\\SUB\r\n\r\n"
             "SONG     MP3         1,000  03-14-99 10:30p \x89\xCC.mp3\r\n");
  const RunResult result =
      run("", {"--codepage", "932", "--format", "jsonl", "-o", "records.jsonl", "japanese98.txt"});
  EXPECT_EQ(result.status, 0);
  const std::string records = read_file("records.jsonl");
  EXPECT_NE(
      records.find("\"folder\":\"D:\\\\\xE5\x9B\xB3\xE8\xA1\xA8\\\\\xE3\x82\xB5\xE3\x83\x96\","
                   "\"name\":\"\xE6\xAD\x8C.mp3\""),
      std::string::npos)
      << records;
}

// The README's example of --codepage: names in code page 437 become ASCII
// with character references.
TEST_F(ListingTest, AccentedExampleInItsCodePage) {
  write_file("listing.txt", read_file(fs::path(CDLISTPAGE_EXAMPLES) / "accented-437.txt"));
  const RunResult result = run("", {"--codepage", "437", "listing.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file("page.htm"), page_with({"Caf&#233; del Mar.mp3", "M&#246;tley Cr&#252;e",
                                              "Ni&#241;os del Sol.mp3"}));
}

TEST_F(ListingTest, ListingWithoutEntriesIsWarnedOf) {
  write_file("notes.txt", "Shopping list:\r\n  milk, bread\r\n");
  const RunResult result = run("", {"notes.txt", "page.htm"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "cdlistpage: notes.txt: no entries found; is it a saved dir listing? (for the names of "
            "dir /b, add --listing bare)\n");
  EXPECT_EQ(read_file("page.htm"), page_with({}));
}

#ifdef __linux__
// The listing is an endless pipe, so only a run that stops at its first failed
// page write ends before the time limit.
TEST_F(ListingTest, FailedPageWriteStopsTheRun) {
  const fs::path answers = root_ / "io" / "stdin", errors = root_ / "io" / "stderr";
  write_file(answers, "/dev/fd/3 /dev/full\n");
  const int status =
      run_command("yes 'SONG     MP3  1,024  07-04-99  8:15p Song.mp3' | timeout 60 " +
                  quote_path(CDLISTPAGE_PROGRAM) + " 3<&0 < " + quote_path(answers) +
                  " > /dev/null 2> " + quote_path(errors));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(errors), "cdlistpage: /dev/full: No space left on device\n");
}

// A page going to a temporary file is written behind the scan, and a failed
// write there is reported all the same, with the temporary file removed and the
// old page untouched. The file size limit makes the write fail.
TEST_F(ListingTest, FailedWriteOfAPageWrittenAsideIsReported) {
  {
    std::ofstream listing("big.txt", std::ios::binary);
    for (int i = 0; i < 50000; ++i) {
      listing << "SONG     MP3  1,024  07-04-99  8:15p Song number " << i << ".mp3\r\n";
    }
  }
  write_file("page.htm", "old page");
  const fs::path errors = root_ / "io" / "stderr";
  const std::string program =
      "trap '' XFSZ; exec " + quote_path(CDLISTPAGE_PROGRAM) + " big.txt page.htm";
  const int status =
      run_command("prlimit --fsize=65536 sh -c " + quote(program) + " 2> " + quote_path(errors));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(errors), "cdlistpage: page.htm: File too large\n");
  EXPECT_EQ(read_file("page.htm"), "old page");
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    EXPECT_EQ(entry.path().filename().string().rfind(".page.htm.", 0), std::string::npos)
        << entry.path();
  }
}

// A name is streamed from the listing to the page and never held whole, so a
// 256 MiB name fits in a 64 MiB address space. The sanitizers reserve more
// address space than that on their own.
TEST_F(ListingTest, HugeNameInLittleMemory) {
  if (program_is_sanitized()) GTEST_SKIP() << "sanitizer build";
  const std::size_t name_size = std::size_t{256} << 20;
  {
    std::ofstream listing("huge.txt", std::ios::binary);
    listing << "HUGE     MP3  1,024  07-04-99  8:15p ";
    const std::string block(1 << 20, 'n');
    for (std::size_t written = 0; written < name_size; written += block.size()) listing << block;
    listing << " & more.mp3\r\nB        MP3  1,024  07-04-99  8:16p B.mp3\r\n";
  }
  const fs::path answers = root_ / "io" / "stdin";
  write_file(answers, "huge.txt page.htm\n");
  ASSERT_EQ(
      run_command("prlimit --as=" + std::to_string(64 << 20) + " " +
                  quote_path(CDLISTPAGE_PROGRAM) + " < " + quote_path(answers) + " > /dev/null"),
      0);
  const std::string tail = " &amp; more.mp3\r\n<br>B.mp3" + FOOTER;
  EXPECT_EQ(fs::file_size("page.htm"), HEADER.size() + 6 + name_size + tail.size());
  std::ifstream page("page.htm", std::ios::binary);
  std::string head(HEADER.size() + 7, '\0');
  page.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, HEADER + "\r\n<br>n");
  std::string end(tail.size() + 1, '\0');
  page.seekg(-static_cast<std::streamoff>(end.size()), std::ios::end);
  page.read(end.data(), static_cast<std::streamsize>(end.size()));
  EXPECT_EQ(end, "n" + tail);
}
#endif

}  // namespace
