// Writes a fixed table of records whose names are hard to write, through the
// CSV and the JSON Lines writers, for record_formats_test.py to read back.
//
// usage: record_formats_sample CSV_FILE JSON_LINES_FILE
#include <cstdio>
#include <string>
#include <vector>

#include "entry_rows.h"
#include "output/csv_writer.h"
#include "output/json_lines_writer.h"

namespace {

// Order matters: an entry belongs to the folder and disc before it, and DiscEnd closes each disc.
// Among the hard cases are all three line endings in one name, names that begin with =, +, - or a
// tab, bytes that are not UTF-8, and 18446744073709551615, the largest size 64 bits hold.
const std::vector<Record> RECORDS = {
    Disc{"cds/cd07.txt", "SUMMER_99", "SUMMER_99", "1A2B-3C4D"},
    Folder{""},
    Entry{"readme.txt", EntryType::file, 512, Timestamp{1999, 7, 4, 20, 15}, "README.TXT", ""},
    Folder{"D:\\Country, \"Western\""},
    Entry{"Say \"Hi\", Joe.mp3", EntryType::file, 4523008, Timestamp{1999, 3, 14, 22, 30},
          "SAYHI~1.MP3", ""},
    Entry{"two\r\nlines\rand\nmore.mp3", EntryType::file, 0, std::nullopt, "", ""},
    Entry{"=SUM(A1:A9)", EntryType::file, 1, Timestamp{2004, 3, 14, 0, 5}, "", ""},
    Entry{"+1 -2 @3", EntryType::folder, std::nullopt, Timestamp{2029, 12, 31, 23, 59}, "", ""},
    Entry{"-rf", EntryType::file, 18446744073709551615u, Timestamp{1930, 1, 1, 0, 0}, "", ""},
    Entry{"\tTab", EntryType::file, 2, std::nullopt, "", ""},
    Entry{"Café del Mar – 音楽 🎵.mp3", EntryType::file, 3, std::nullopt, "", ""},
    Entry{"ctrl \x01\x1f\x7f\xC2\x85 and \xE2\x80\xA8\\", EntryType::file, 4, std::nullopt, "", ""},
    Entry{"Docs", EntryType::link, std::nullopt, Timestamp{2004, 3, 14, 12, 5}, "",
          "C:\\Users\\Docs"},
    DiscEnd{},
    Disc{"-", "standard input", "", ""},
    Folder{"\\\\server\\share"},
    Entry{"not UTF-8 \xFF\xC3", EntryType::file, 5, std::nullopt, "", ""},
    DiscEnd{},
};

/// A sink that writes each block to `file`.
PageSink writing_to(std::FILE* file) {
  // An empty block only asks the sink to be done with earlier ones; fwrite has already taken those
  // over, so it succeeds. A short write yields false, which the stream keeps as its failure.
  return [file](std::string_view block) {
    return block.empty() || std::fwrite(block.data(), 1, block.size(), file) == block.size();
  };
}

template <typename Writer>
bool write_records(const char* path) {
  std::FILE* const file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool written;
  {
    // The stream calls its sink once more as it ends, so this inner block must close before the
    // file does.
    PageStream page(writing_to(file));
    Writer writer(page);
    writer.begin();
    RecordFeed<Writer> feed(writer);
    for (const Record& record : RECORDS) feed(record);
    writer.end();
    written = page.flush();
  }
  // fclose comes first so that the file is closed even after a failed write; it also writes out
  // what stdio still buffers, so a full disk may show only here.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: record_formats_sample CSV_FILE JSON_LINES_FILE\n", stderr);
    return 2;
  }
  // When the CSV file fails, the JSON Lines file is not even opened.
  return write_records<CsvWriter>(argv[1]) && write_records<JsonLinesWriter>(argv[2]) ? 0 : 1;
}
