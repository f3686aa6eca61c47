// The pipeline from a saved listing's parts to a writer: what a part's
// helper cannot finish for want of memory is done as the part is taken.
#include "pipeline/record_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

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

TEST(RecordPipeline, APartWhoseHelperRanShortOfMemoryIsReadAgainAsItIsTaken) {
  if (helping_threads() < 2) GTEST_SKIP() << "one processor: the parts are read on no helper";
  std::string listing = " Volume in drive D is MP3_CD\r\n\r\n";
  for (int folder = 0; folder < 40; ++folder) {
    listing += " Directory of D:\\F" + std::to_string(folder) + "\r\n\r\n";
    for (int entry = 0; entry < 5; ++entry) {
      listing +=
          "03/14/2004  10:30 PM         4,523,008 Song " + std::to_string(entry) + ".mp3\r\n";
    }
    listing += "               5 File(s)     22,615,040 bytes\r\n\r\n";
  }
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

}  // namespace
