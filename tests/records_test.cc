// End-to-end tests of the records: every example listing as CSV and JSON
// Lines against its expected records, the order of day and month, the labels
// of every language, the folder totals, several listings in one run, and
// listings at the sizes where the read-ahead's chunks meet.
#include <string>
#include <vector>

#include "program_run.h"

namespace {

const fs::path EXPECTED = fs::path(CDLISTPAGE_TESTS) / "expected";

/// The CSV header row and the byte-order mark ahead of it.
const std::string CSV_HEAD =
    "\xEF\xBB\xBFlisting,disc,serial,folder,name,type,size,modified,short_name,target\r\n";

// Runs the real program on listings written in the test itself. The file's name matters to the
// outcome: it is the listing column, it opens each warning, and without its extension it is the
// disc of a listing that has no label.
class RecordsTest : public ProgramTest {
 protected:
  /// Runs the program on `listing`, written to the file `name`, for its CSV.
  RunResult records_of(const std::string& name, const std::string& listing,
                       const std::vector<std::string>& options = {}) {
    write_file(name, listing);
    std::vector<std::string> arguments = options;
    // The hyphen after -o sends the CSV to standard output, where the result's out holds it, and
    // leaves standard error to the warnings alone.
    for (const char* argument : {"--format", "csv", "-o", "-"}) arguments.push_back(argument);
    arguments.push_back(name);
    return run("", arguments);
  }
};

/// The value of one column in each row of a CSV without quoted fields.
std::vector<std::string> column(const std::string& csv, std::size_t index) {
  std::vector<std::string> values;
  // A text with no line end gives no values: npos + 2 wraps round to 1, and the search from there
  // finds nothing.
  std::size_t at = csv.find("\r\n") + 2;  // past the header
  for (std::size_t end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string row = csv.substr(at, end - at);
    std::size_t begin = 0;
    // Each round moves begin just past the next comma, so after index rounds it stands at the
    // wanted column: 1 is the disc, 4 the name and 7 the modified time. The row must have that
    // many commas.
    for (std::size_t i = 0; i < index; ++i) begin = row.find(',', begin) + 1;
    // In the last column no comma follows, and the huge count that results is cut by substr to the
    // end of the row.
    values.push_back(row.substr(begin, row.find(',', begin) - begin));
  }
  return values;
}

// Each listing is copied next to the run and named without a folder, so that the listing column
// holds the bare file name wherever the examples are kept.
TEST_F(RecordsTest, EveryExampleGivesItsExpectedRecords) {
  for (const char* example :
       {"cd-listing", "windows98-us", "windows98-german", "dos-mode", "windows-xp-us",
        "windows10-german", "iso-dates", "french", "network-share", "russian-866",
        "windows10-japanese", "windows10-chinese-traditional", "powershell51-us",
        "powershell7-german", "cmd-unicode", "utf8-bom"}) {
    const std::string listing = std::string(example) + ".txt";
    fs::copy_file(fs::path(CDLISTPAGE_EXAMPLES) / listing, listing);
    for (const char* format : {"csv", "jsonl"}) {
      const fs::path expected = EXPECTED / (std::string(example) + "." + format);
      // An example may have its expected records in one format alone; the other format is then not
      // run for it.
      if (!fs::exists(expected)) continue;
      const RunResult result = run("", {"--format", format, "-o", "-", listing});
      EXPECT_EQ(result.status, 0) << listing << " " << format;
      EXPECT_EQ(result.err, "") << listing << " " << format;
      EXPECT_EQ(result.out, read_file(expected)) << listing << " " << format;
    }
  }
}

// One listing of a few entries that differ in their dates. The modified values stand in the order
// of the dates, with an empty one for a date that gives none, and the warnings are the whole of
// standard error, so an empty string means that there was no warning.
struct DateCase {
  const char* what;
  std::vector<std::string> dates;  // each the date of one entry line
  std::vector<std::string> options;
  std::vector<std::string> modified;
  std::string warnings;  // what standard error says
};

// The order of day and month is settled once for a whole listing. A number over 12 decides it,
// wherever it stands: 05.14.99 can only be month first, so 03.04.99 before it is 4 March, though
// its dots alone would make it 3 April. Where the dates leave both orders open, --date-order
// decides, and without it the separator: day first for a dot, month first for a hyphen or a slash.
// A date invalid in both orders, such as 13.13.99, has no say, and the other dates are still read.
const DateCase DATE_CASES[] = {
    {"a day over 12 second: month first", {"03-14-99"}, {}, {"1999-03-14T22:30"}, ""},
    {"a day over 12 first: day first", {"14-03-99"}, {}, {"1999-03-14T22:30"}, ""},
    {"both allowed, '.': day first", {"03.04.99"}, {}, {"1999-04-03T22:30"}, ""},
    {"both allowed, '-': month first", {"03-04-99"}, {}, {"1999-03-04T22:30"}, ""},
    {"both allowed, '/': month first", {"03/04/1999"}, {}, {"1999-03-04T22:30"}, ""},
    {"both allowed, --date-order dmy",
     {"03-04-99"},
     {"--date-order", "dmy"},
     {"1999-04-03T22:30"},
     ""},
    {"both allowed, --date-order mdy",
     {"03.04.99"},
     {"--date-order", "mdy"},
     {"1999-03-04T22:30"},
     ""},
    {"--date-order does not overrule what the dates allow",
     {"14.03.99"},
     {"--date-order", "mdy"},
     {"1999-03-14T22:30"},
     ""},
    {"a later date decides for the earlier ones",
     {"03.04.99", "05.14.99"},
     {},
     {"1999-03-04T22:30", "1999-05-14T22:30"},
     ""},
    {"two-digit years: 29 is 2029, 30 is 1930",
     {"01-02-29", "01-02-30", "01-02-00"},
     {},
     {"2029-01-02T22:30", "1930-01-02T22:30", "2000-01-02T22:30"},
     ""},
    {"the year first",
     {"2004-03-14", "2004/3/4"},
     {},
     {"2004-03-14T22:30", "2004-03-04T22:30"},
     ""},
    {"29 February only in a leap year",
     {"02-29-00", "02-29-99"},
     {},
     {"2000-02-29T22:30", ""},
     "cdlistpage: dates.txt: D:\\b.mp3: 02-29-99 10:30 PM is no valid date and time; it has no "
     "modified value\n"},
    {"a date that no order makes valid",
     {"13.13.99", "01.02.99"},
     {},
     {"", "1999-02-01T22:30"},
     "cdlistpage: dates.txt: D:\\a.mp3: 13.13.99 10:30 PM is no valid date and time; it has no "
     "modified value\n"},
    {"no order fits all: the separator's holds, and a date that misfits is warned of",
     {"13.01.99", "01.13.99"},
     {},
     {"1999-01-13T22:30", ""},
     "cdlistpage: dates.txt: D:\\b.mp3: the date 01.13.99 does not fit the order of the "
     "listing's day-first dates; it has no modified value\n"},
};

TEST_F(RecordsTest, DatesFollowTheOrderThatTheListingAllows) {
  for (const DateCase& test : DATE_CASES) {
    // The heading gives the entries their folder, which the warnings put before the name, as in
    // D:\b.mp3.
    std::string listing = " Directory of D:\\\r\n";
    char name = 'a';
    for (const std::string& date : test.dates) {
      // The letter moves on with each date, so the first entry is a.mp3 and the second b.mp3, the
      // names the expected warnings use. The time is the same in each line, and its 10:30 PM is
      // the 22:30 of the expected values.
      listing += date + "  10:30 PM         1,024 " + std::string(1, name++) + ".mp3\r\n";
    }
    const RunResult result = records_of("dates.txt", listing, test.options);
    // A date that cannot be read costs the entry its modified value and brings a warning, but the
    // run still succeeds and the entry keeps its row.
    EXPECT_EQ(result.status, 0) << test.what;
    EXPECT_EQ(column(result.out, 7), test.modified) << test.what;
    EXPECT_EQ(result.err, test.warnings) << test.what;
  }
}

// Lines of several layouts stand in one listing, each with its own way of writing the time: a bare
// a or p, AM, the dotted forms with and without a space, and a 24-hour time.
TEST_F(RecordsTest, TimesOfEveryClockAreTwentyFourHour) {
  const RunResult result =
      records_of("times.txt",
                 "A        MP3   1  03-14-99 12:05a a\r\nB        MP3   1  03-14-99 12:05p b\r\n"
                 "C        MP3   1  03-14-99  7:02p c\r\n03/14/2004  12:30 AM   1 d\r\n"
                 "03/14/2004  11:48 p. m.   1 e\r\n03/14/2004  11:48 a.m.   1 f\r\n"
                 "2004-03-14  23:59   1 g\r\nD        MP3   1  03-14-99 13:05p h\r\n");
  // Twelve is the odd hour: 12:05a is 00:05 and 12:05p stays 12:05, while 7:02p gains twelve hours
  // and becomes 19:02. An hour of 13 with a p is not corrected to 13:05; it is refused with a
  // warning. There is no folder heading, so the warning names the entry as h alone.
  EXPECT_EQ(column(result.out, 7),
            (std::vector<std::string>{"1999-03-14T00:05", "1999-03-14T12:05", "1999-03-14T19:02",
                                      "2004-03-14T00:30", "2004-03-14T23:48", "2004-03-14T11:48",
                                      "2004-03-14T23:59", ""}));
  EXPECT_EQ(result.err,
            "cdlistpage: times.txt: h: 03-14-99 13:05p is no valid date and time; it has no "
            "modified value\n");
}

struct LabelCase {
  // Written as escaped bytes, since the source file is UTF-8 and the listing is not: the byte 9A
  // in the German label must come out as C3 9C.
  const char* volume_line;  // in the language's code page
  // For a volume line that says there is no label, this is labels, taken from the name of the
  // file, labels.txt.
  const char* disc;         // in UTF-8
};

// Most languages come as a pair, a line with a label and one that says there is none, because the
// second must not have its closing words taken for a label. The line of the network share names a
// server and folder where the others have a drive letter.
const LabelCase LABEL_CASES[] = {
    {" Volume in drive D is SUMMER_99", "SUMMER_99"},
    {" Volume in drive C has no label.", "labels"},
    {" Datentr\x84ger in Laufwerk D: ist M\x9aSIK", "M\xC3\x9CSIK"},
    {" Volume in Laufwerk C: hat keine Bezeichnung.", "labels"},
    {" Le volume dans le lecteur D s'appelle CHANSONS", "CHANSONS"},
    {" Le volume dans le lecteur C n'a pas de nom.", "labels"},
    {" El volumen de la unidad D es M\xA3SICA", "M\xC3\xBASICA"},
    {" El volumen de la unidad C no tiene etiqueta.", "labels"},
    {" Il volume nell'unit\x85 D \x8A MUSICA", "MUSICA"},
    {" Il volume nell'unit\x85 C non ha etichetta.", "labels"},
    {" Het volume in station D is MUZIEK", "MUZIEK"},
    {" Het volume in station C heeft geen naam.", "labels"},
    {" O volume na unidade D \x82 M\xA3SICA", "M\xC3\xBASICA"},
    {" O volume na unidade C n\xC6o tem nome.", "labels"},
    {" Wolumin w stacji D to MUZYKA", "MUZYKA"},
    {" Wolumin w stacji D nie ma etykiety.", "labels"},
    {" \x92\xAE\xAC \xA2 \xE3\xE1\xE2\xE0\xAE\xA9\xE1\xE2\xA2\xA5 D \xA8\xAC\xA5\xA5\xE2 "
     "\xAC\xA5\xE2\xAA\xE3 \x8C\x93\x87\x9B\x8A\x80",
     "\xD0\x9C\xD0\xA3\xD0\x97\xD0\xAB\xD0\x9A\xD0\x90"},
    {" \x92\xAE\xAC \xA2 \xE3\xE1\xE2\xE0\xAE\xA9\xE1\xE2\xA2\xA5 C \xAD\xA5 \xA8\xAC\xA5\xA5\xE2 "
     "\xAC\xA5\xE2\xAA\xA8.",
     "labels"},
    {" Volume in drive \\\\MEDIASERVER\\Music has no label.", "labels"},
};

TEST_F(RecordsTest, TheVolumeLineOfEachLanguageGivesTheLabel) {
  for (const LabelCase& test : LABEL_CASES) {
    // The one entry is needed because the disc shows only in the rows of entries. No option tells
    // the program the language or the code page, so it has to work from the listing itself.
    const RunResult result = records_of(
        "labels.txt", std::string(test.volume_line) + "\r\n\r\n03/14/2004  10:30 PM  1 a.mp3\r\n");
    EXPECT_EQ(column(result.out, 1), std::vector<std::string>{test.disc}) << test.volume_line;
  }
}

TEST_F(RecordsTest, AFolderWhoseEntriesDisagreeWithItsSummaryIsWarnedOf) {
  std::string listing = read_file(fs::path(CDLISTPAGE_EXAMPLES) / "windows98-us.txt");
  const std::string removed =
      "02-RIV~1 MP3     4,104,448  08-19-99 11:53a 02 - River & Rail.mp3\r\n";
  // Takes out one file line and leaves the folder's summary as it was. If the example no longer
  // held that exact line, find would return npos and erase would throw, so the test could not go
  // on with an unchanged listing.
  listing.erase(listing.find(removed), removed.size());
  const RunResult result = records_of("cd07.txt", listing);
  EXPECT_EQ(result.status, 0);
  // The numbers fit together: 9,347,328 bytes in the summary less the 4,104,448 of the removed
  // file leave 5,242,880. The mismatch is a warning, not a failure, and the status stays 0.
  EXPECT_EQ(result.err,
            "cdlistpage: cd07.txt: D:\\Country: the listing counts 2 files of 9,347,328 bytes; "
            "1 file of 5,242,880 bytes were read\n");
}

TEST_F(RecordsTest, SeveralListingsGoToOneOutputInTheirOrder) {
  write_file("a.txt", " Volume in drive D is FIRST\r\n03/14/2004  10:30 PM  1 one.mp3\r\n");
  // This listing has no volume line, so its disc must be b, from its own file name, and not the
  // FIRST of the listing before it.
  write_file("b.txt", "03/14/2004  10:30 PM  2 two.mp3\r\n");
  RunResult result = run("", {"--format", "csv", "-o", "all.csv", "a.txt", "b.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file("all.csv"), CSV_HEAD +
                                      "a.txt,FIRST,,,one.mp3,file,1,2004-03-14T22:30,,\r\n"
                                      "b.txt,b,,,two.mp3,file,2,2004-03-14T22:30,,\r\n");
  // Without --format the output is the page, and with the output named by an option the remaining
  // names are both listings, even though the option stands between them.
  result = run("", {"a.txt", "--output", "all.htm", "b.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file("all.htm"), page_with({"one.mp3", "two.mp3"}));
  // Two hyphens with different meanings: the one after -o is standard output, the next is a
  // listing read from standard input.
  result = run(" Volume in drive D is PIPED\r\n03/14/2004  10:30 PM  3 three.mp3\r\n",
               {"--format=jsonl", "-o", "-", "-", "b.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("{\"listing\":\"-\",\"disc\":\"PIPED\""), std::string::npos);
  // The line break at the front makes sure that the second listing's record begins a line of its
  // own, after the first listing's.
  EXPECT_NE(result.out.find("\n{\"listing\":\"b.txt\",\"disc\":\"b\""), std::string::npos);
}

TEST_F(RecordsTest, AListingThatCannotBeOpenedOrIsTheOutputStopsTheRunUntouched) {
  write_file("a.txt", "03/14/2004  10:30 PM  1 one.mp3\r\n");
  write_file("all.csv", "old");
  // The first listing can be read and the second cannot, so the output may not be touched before
  // all the listings have been opened.
  RunResult result = run("", {"--format", "csv", "-o", "all.csv", "a.txt", "missing.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: missing.txt: No such file or directory\n");
  // The same file under another spelling: comparing the names as text would miss it, and writing
  // the output would destroy a listing still to be read.
  result = run("", {"--format", "csv", "-o", "all.csv", "a.txt", "./all.csv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cdlistpage: all.csv: is the input file itself\n");
  // Checked once, after both runs, which shows that neither of them wrote to the file.
  EXPECT_EQ(read_file("all.csv"), "old");
}

struct UsageCase {
  std::vector<std::string> arguments;
  // The message without the program's name before it and the hint after it, which the test adds.
  const char* problem;
};

// Two bare names are a listing and its output, which is why a third is too many and the message
// points to -o. With -o given, bare names are listings, and having none is an error.
const UsageCase USAGE_CASES[] = {
    {{"--format", "xml", "-o", "b.htm", "a.txt"},
     "unknown format 'xml' (classic, csv, jsonl, catalog)"},
    {{"--date-order", "ymd", "a.txt", "b.htm"}, "unknown date order 'ymd'"},
    {{"-o", "all.csv"}, "no listing given for the output file"},
    {{"-o", "all.csv", "-", "-"}, "'-' may stand for standard input only once"},
    {{"a.txt", "b.htm", "c.txt"},
     "one name too many: 'c.txt' (with several listings, name the output with -o)"},
};

// A usage error ends with status 2, where a listing that cannot be opened gives 1. The test makes
// none of the files it names, so the messages also show that the command line is judged before a
// listing is opened.
TEST_F(RecordsTest, AWrongCommandLineIsAUsageError) {
  for (const UsageCase& test : USAGE_CASES) {
    const RunResult result = run("", test.arguments);
    EXPECT_EQ(result.status, 2) << test.problem;
    EXPECT_EQ(result.err,
              std::string("cdlistpage: ") + test.problem + "\nTry 'cdlistpage --help'.\n");
  }
}

// The read-ahead reads 128 KiB at a time: listings that end just before, at
// and just after a chunk's end, and one whose Ctrl-Z is the first byte of the
// second chunk, through the real program.
TEST_F(RecordsTest, ListingsAroundTheChunkSizeAreReadWhole) {
  // Has to equal the amount the read-ahead takes at a time; with another value the test would
  // still pass but no longer reach the places where two chunks meet.
  constexpr std::size_t CHUNK = 128 * 1024;
  const std::string line = "03/14/2004  10:30 PM         1,024 Song.mp3\r\n";
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, CHUNK - 1, CHUNK, CHUNK + 1}) {
    std::string listing;
    while (listing.size() + line.size() <= size) listing += line;
    // Counts the whole lines that fit. For sizes 0 and 1 none does, so the expected list is empty
    // and the run must still succeed.
    const std::size_t entries = listing.size() / line.size();
    // Fills up to the exact size with spaces, which make no entry and end without a line break.
    listing.resize(size, ' ');
    for (const bool ctrl_z : {false, true}) {
      // A listing of CHUNK + 1 bytes is the only one here that has a byte at index CHUNK, the
      // first of the second chunk.
      if (ctrl_z && size != CHUNK + 1) continue;
      std::string text = listing;
      // Ctrl-Z is the old DOS mark for the end of a text. It replaces one of the padding spaces,
      // so the number of entries expected stays the same.
      if (ctrl_z) text[CHUNK] = '\x1a';
      write_file("sized.txt", text);
      RunResult result = run("", {"--format", "csv", "-o", "-", "sized.txt"});
      EXPECT_EQ(result.status, 0) << size;
      EXPECT_EQ(column(result.out, 4), std::vector<std::string>(entries, "Song.mp3")) << size;
      // The same listing again as a page, since both kinds of output must get the entries whole;
      // here the second bare name, a hyphen, is standard output.
      result = run("", {"sized.txt", "-"});
      EXPECT_EQ(result.out, page_with(std::vector<std::string>(entries, "Song.mp3"))) << size;
    }
  }
}

}  // namespace
