// The pipeline from a saved listing's parts to a writer: what a part's
// helper cannot finish for want of memory is done as the part is taken.
#include "pipeline/record_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "output/csv_writer.h"
#include "record_lines.h"

namespace {

/// A writer of record lines whose rows, made on a helper thread, run short
/// of memory the first few times.
class ShortOfMemoryWriter : public RecordLineWriter {
 public:
  class Rows {
   public:
    std::size_t longest_row(const Entry& entry) const { return lines_.longest_row(entry); }
    char* write_row(const Entry& entry, char* out) const {
      if (std::this_thread::get_id() != writer_->run_thread_ && writer_->failures_left_-- > 0) {
        throw std::bad_alloc();
      }
      return lines_.write_row(entry, out);
    }

   private:
    friend class ShortOfMemoryWriter;
    Rows(RecordLineWriter::Rows lines, const ShortOfMemoryWriter& writer)
        : lines_(lines), writer_(&writer) {}

    RecordLineWriter::Rows lines_;
    const ShortOfMemoryWriter* writer_;
  };

  ShortOfMemoryWriter() : RecordLineWriter(nullptr) {}
  Rows rows(const Folder& folder) const { return Rows(RecordLineWriter::rows(folder), *this); }

  /// How many more rows run short of memory.
  int failures_left() const { return failures_left_; }

 private:
  const std::thread::id run_thread_ = std::this_thread::get_id();
  mutable std::atomic<int> failures_left_{3};
};

/// A listing of Windows XP of `folders` folders of `entries` songs each.
std::string listing_of(int folders, int entries) {
  std::string listing = " Volume in drive D is MP3_CD\r\n\r\n";
  for (int folder = 0; folder < folders; ++folder) {
    listing += " Directory of D:\\F" + std::to_string(folder) + "\r\n\r\n";
    for (int entry = 0; entry < entries; ++entry) {
      listing +=
          "03/14/2004  10:30 PM         4,523,008 Song " + std::to_string(entry) + ".mp3\r\n";
    }
    std::string bytes = std::to_string(4523008ull * entries);
    for (std::size_t at = bytes.size(); at > 3; at -= 3) bytes.insert(at - 3, ",");
    listing +=
        "               " + std::to_string(entries) + " File(s)     " + bytes + " bytes\r\n\r\n";
  }
  return listing;
}

TEST(RecordPipeline, APartWhoseHelperRanShortOfMemoryIsReadAgainAsItIsTaken) {
  if (helping_threads() < 2) GTEST_SKIP() << "one processor: the parts are read on no helper";
  const std::string listing = listing_of(40, 5);
  ListingRecordOptions options;
  options.listing = "cd.txt";
  options.part_size = 200;
  ListingRecords whole(listing, options);
  const std::vector<std::string> expected = record_lines(whole);
  ASSERT_GT(expected.size(), 200u);

  ListingRecords records(listing, options);
  PageStream page([](std::string_view) { return true; }, 64);
  ShortOfMemoryWriter writer;
  write_listing_parts(records, writer, page);
  EXPECT_EQ(writer.lines(), expected);
  EXPECT_LT(writer.failures_left(), 3) << "no helper made a row";
}

/// The CSV of `listing`, read in parts of `part_size`, through a page
/// buffer of `buffer_size` to a sink that writes each call's blocks only at
/// its next call, as the page written behind does, or at once.
std::string csv_written(const std::string& listing, std::size_t part_size, std::size_t buffer_size,
                        bool late) {
  ListingRecordOptions options;
  options.listing = "cd.txt";
  options.part_size = part_size;
  options.warn = [](std::string_view warning) { ADD_FAILURE() << warning; };
  ListingRecords records(listing, options);
  std::string file;
  PageBlocks held;
  PageStream page(
      [&](const PageBlocks& blocks) {
        for (std::string_view block : late ? held : blocks) file.append(block);
        held = blocks;
        return true;
      },
      buffer_size);
  {
    CsvWriter writer(page);
    writer.begin();
    write_listing_parts(records, writer, page);
    writer.end();
  }
  EXPECT_TRUE(page.flush());
  return file;
}

// The parts' rows go to the page as they are, each kept until the sink is
// done with them and only then read into again: what the sink reads at its
// next call is what it was handed.
TEST(RecordPipeline, RowsHandedAsTheyAreStayUntilTheSinkIsDoneWithThem) {
  if (!pipeline_parts::hands_rows_as_they_are()) GTEST_SKIP() << "few processors: rows are copied";
  const std::string listing = listing_of(300, 30);
  const std::string at_once = csv_written(listing, 4096, 16 * 1024, false);
  EXPECT_EQ(std::count(at_once.begin(), at_once.end(), '\n'), 300 * 30 + 1);
  EXPECT_EQ(csv_written(listing, 4096, 16 * 1024, true), at_once);
  EXPECT_EQ(csv_written(listing, 4096, 64, true), at_once);
  EXPECT_EQ(csv_written(listing, 1 << 20, PageStream::DEFAULT_BUFFER_SIZE, true), at_once);
}

}  // namespace
