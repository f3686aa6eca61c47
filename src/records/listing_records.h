// A saved listing read as records: its disc, its folders from their headings,
// and each entry with its type, size, time and short name.
//
// The listing is surveyed first, in parts at once, as the order of day and
// month in its dates and its code page hold for all of it. Its records are
// then read in the same parts, each on its own (on any thread, as
// RecordBatch), and taken in order: what runs across parts (a folder's count
// of its entries against its summary line, the warnings) is settled as they
// are taken. The listing is read by positioned reads of its parts, twice,
// and never held whole (a listing that is no file on a disk, or in UTF-16, is
// first copied as its text into a temporary file: ListingSpool); the text of
// a short one, or of a test, may be in memory.
#ifndef CDLISTPAGE_RECORDS_LISTING_RECORDS_H_
#define CDLISTPAGE_RECORDS_LISTING_RECORDS_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/dialects.h"
#include "listing/folder_set.h"
#include "listing/line_layout.h"
#include "listing/listing_dates.h"
#include "listing/listing_text.h"
#include "listing/path_dialect.h"
#include "records/record.h"
#include "records/record_batch.h"
#include "text/code_page.h"
#include "text/utf8_text.h"

/// How a listing is read as records.
struct ListingRecordOptions {
  static constexpr std::size_t DEFAULT_PART_SIZE = 32 * 1024;

  std::string listing;                  // the listing's name as given
  std::string disc_name;                // the disc's name where the listing gives no label
  CodePage code_page;                   // raw: each listing's own, told by its language
  std::optional<DateOrder> date_order;  // where a listing's dates allow both
  std::function<void(std::string_view warning)> warn;  // a warning about the listing
  std::size_t part_size = DEFAULT_PART_SIZE;           // about how much of the listing a part holds
  /// The listing's kind: dir, or one that tells each entry whole on its line,
  /// whose lines are read in UTF-8 (`code_page` where one is given, else UTF-8
  /// for the Linux kinds and for a line that is UTF-8, else 437).
  ListingKind kind = ListingKind::dir;
  /// When the listing was saved, for the dates that ls and tree write without a year.
  Timestamp listed_at{};
  /// `.` and `..` of a kind that tells its entries whole are records too, as
  /// the classic page lists them.
  bool dot_entries = false;
  /// What of each entry the writer takes. Of its names only (the classic
  /// page), a kind that tells its entries whole reads each entry's name alone
  /// (dialects_for): a listing of full paths is not surveyed for its folders,
  /// which tell only the entries' types, nor a Windows tree's open folders
  /// followed past its heading.
  EntryFields entry_fields = EntryFields::whole;
};

/// The records of one listing, one part at a time: each read through
/// `read_part`, on any thread, and taken in order through `take` and `take_end`.
class ListingRecords {
 public:
  /// Reads the listing from its text, up to its first Ctrl-Z, which stays as
  /// it is while the records are read.
  ListingRecords(std::string_view text, ListingRecordOptions options);
  /// Reads the listing, up to its first Ctrl-Z, by positioned reads of its
  /// parts: a listing file on a disk.
  ListingRecords(PositionedRead read, std::size_t size, ListingRecordOptions options);

  /// The disc, valid as long as the records.
  Disc disc() const;

  /// How many parts the listing's lines are read in.
  std::size_t part_count() const { return parts_.size(); }
  /// About how many bytes of the listing a part holds.
  std::size_t part_size() const { return options_.part_size; }

  /// Reads a part's records into `batch`: on any thread, several parts at once.
  void read_part(std::size_t part, RecordBatch& batch) const;

  /// Takes one of the marks of the parts' batches, each in turn, in order: a
  /// warning is reported, a folder's summary checked against what its entries
  /// count. Yields the folder that the mark begins, valid until the next call.
  std::optional<Folder> take(const BatchMark& mark);

  /// Takes the end of a batch, after its last mark.
  void take_end(const RecordBatch& batch);

  /// True when reading the listing failed; the source knows why, or where
  /// it was read by positioned reads, `error`.
  bool failed() const { return failed_; }
  /// The errno value of a positioned read that failed; 0 for none.
  int error() const { return error_; }

  /// True once a part taken ends the listing ahead of the last part, where a
  /// Ctrl-Z was found as it was read: no part after it is to be taken.
  bool ended() const { return ended_; }

  /// How many entries the listing holds, `.` and `..` included, among the
  /// parts taken so far: all of them once the DiscEnd is taken.
  std::size_t entries_found() const { return entries_found_; }

  /// The code page of the listing's names: the one given, or the one that
  /// its language tells.
  const CodePage& code_page() const { return code_page_; }

 private:
  /// A Windows 95/98 folder's entry line in its parent's part, which gives
  /// the folder's long name beside its short one.
  struct FolderEntryLine {
    std::size_t at;           // where the line is in the listing
    std::string heading;      // the heading of the folder it is in
    bool under_part_heading;  // that heading is in the same part; else in one before
    std::string short_name;   // the folder's short name, in the listing's bytes
    std::string name;         // its long name, likewise
  };

  /// What the whole listing, or a part of it, tells before its records are made.
  struct Survey {
    bool has_volume = false;
    std::string label;   // the first volume line's label, in the listing's bytes
    std::string serial;  // the first serial number
    int volume_code_page = 0;
    int heading_code_page = 0;
    int summary_code_page = 0;
    bool day_first_fits = true;    // every date allows day first
    bool month_first_fits = true;  // every date allows month first
    char first_separator = 0;      // of the first date with day and month
    /// Its own dates ruled out the order other than the one where both fit;
    /// the others are told once the part is taken, surveyed from the right
    /// state of the line reader.
    bool found_order = false;
    /// Where the listing ends in the part: its end marker's line, or its first Ctrl-Z.
    std::size_t listing_end = std::string::npos;
    std::size_t begin = 0, end = 0;  // where the part's lines are in the listing
    int error = 0;                   // of a read of the part that failed
    /// The line reader after the part's last line, where it carries state.
    std::shared_ptr<const ListingLineReader> reader_after;
    std::string last_heading;         // the part's last heading, as the line has it
    std::size_t last_heading_at = 0;  // where its line begins
    bool opens_folder = false;        // the part holds a heading, or an entry that needs a folder
    std::size_t part = 0;             // which part of the listing it is
    std::vector<FolderEntryLine> folder_entries;

    /// Adds what a later part of the listing tells.
    void take(const Survey& later);
  };

  /// Where a part of the listing's lines is, and in what folder it begins.
  struct Part {
    std::size_t begin, end;
    std::string heading;     // the last heading ahead of the part; empty for none
    std::size_t heading_at;  // where its line begins
    bool in_folder;          // some folder holds the part's first entries
    /// The line reader as the lines before the part leave it, where it carries state.
    std::shared_ptr<const ListingLineReader> reader;
    /// Not surveyed: its bounds, and the listing's end in it, are found as
    /// it is read (of the names only, once the lines read them alike).
    bool unsurveyed = false;
  };

  /// The first part of the listing known to have found a thing that only the
  /// first part to find it tells; a part after it need not look.
  struct FoundIn {
    std::atomic<std::size_t> found_in{SIZE_MAX};

    bool found_for(std::size_t part) const { return found_in <= part; }
    void found_by(std::size_t part) {
      std::size_t first = found_in;
      while (part < first && !found_in.compare_exchange_weak(first, part)) {
      }
    }
  };
  /// What lets the survey of a part pass over the dates of its entries: the
  /// order that a listing's dates take where they allow both (given, or told
  /// by its first date's separator), once a date has ruled out the other one,
  /// is its order whatever the other dates allow. Parts are surveyed at once,
  /// and those beyond the listing's end too: a part trusts only what the
  /// parts before it, or its own dates, have found.
  struct DateOrderFound : FoundIn {
    std::optional<DateOrder> where_both_fit;
  };
  /// What lets the survey of a `dir` listing's part pass over its indented
  /// lines but its headings: the listing's volume line and serial number,
  /// and its code page (given, or told by a heading, which a summary line is
  /// then not asked for, or by a summary line), once found, as with the order
  /// of its dates.
  struct FrameFound {
    FoundIn volume, serial, code_page;

    /// Nothing more is to be found in `survey`, part of the listing.
    bool found_for(const Survey& survey) const;
  };

  /// How many parts' surveys are held at once, for each thread that helps
  /// survey them, and for two more.
  static constexpr std::size_t SURVEYS_PER_THREAD = 8;

  class PartReader;
  class ToldPartReader;
  struct ToldSurvey;

  void survey_text();
  std::vector<FolderEntryLine> survey_parts();
  void survey_part(std::size_t part, ListingLineReader reader, std::string& buffer, Survey& survey);
  bool take_survey(std::size_t part, std::string& buffer, Survey& found, Part& next,
                   std::vector<FolderEntryLine>& folder_entries);
  std::optional<PartText> read_part_text(std::size_t part, std::string& buffer, int& error) const;
  static void survey(const PartText& part, ListingLineReader& reader, DateOrderFound& order,
                     const FrameFound* frame, Survey& survey);
  static void survey_line(const ListingLine& line, std::string_view text, std::size_t at,
                          DateOrderFound& order, Survey& survey);
  void take_first_part_order(const Survey& first);
  void choose_code_page();
  void choose_date_order();
  void find_long_paths(const std::vector<FolderEntryLine>& lines);
  void decode(std::string_view bytes, std::string& out) const;
  std::string folder_path(std::string_view heading, std::size_t at) const;
  std::string long_path(std::string_view short_path, std::size_t at) const;
  void take_summary(const BatchMark& summary);
  // A listing of a kind that tells its entries whole (told_parts.cc).
  void survey_told_parts();
  void survey_told_part(std::size_t part, std::string& buffer, ToldSurvey& found) const;
  bool take_told_survey(ToldSurvey& found, ListingLineReader& reader);
  void add_unsurveyed_parts(const ListingLineReader& reader, std::size_t count);
  std::optional<PartText> told_part_text(std::size_t part, std::string& buffer, int& error,
                                         bool& ends_listing) const;
  void read_told_part(std::size_t part, RecordBatch& batch) const;
  std::string_view told_text(std::string_view line, std::string& out) const;
  /// The bytes of the listing last read where its lines are read back, from `at` on.
  struct LineBlock {
    std::string buffer;
    std::uint64_t at = 0;
    std::string_view text;  // in `buffer`, or in the listing's text in memory
  };
  bool folder_of_line(std::uint64_t line_at, std::string& folder, LineBlock& block) const;
  bool names_only() const { return options_.entry_fields == EntryFields::names; }
  bool names_only_tree() const;
  ListingLineReader told_reader() const;
  std::optional<Folder> take_told(const BatchMark& mark);
  /// Warns of the lines of the table that its columns could not read, if any.
  void tell_unread_table();

  ListingRecordOptions options_;
  ListingBytes bytes_;  // the listing's bytes, as its parts read them
  bool failed_ = false;
  int error_ = 0;
  bool ended_ = false;
  ListingKind kind_ = ListingKind::dir;
  Survey survey_;
  std::vector<Part> parts_;  // up to the end marker
  CodePage code_page_;
  DateOrderFound order_found_;
  FrameFound frame_found_;
  DateOrder date_order_ = DateOrder::month_first;
  std::size_t entries_found_ = 0;
  std::string label_;  // in UTF-8
  /// The long paths of the folders of a Windows 95/98 listing, by their short
  /// paths, as the entry lines of their parents tell them: each with where
  /// that line is, as a later line may tell another.
  std::map<std::string, std::vector<std::pair<std::size_t, std::string>>, std::less<>> long_paths_;

  /// The folder of the marks taken so far, counted against its summary line.
  struct FolderTaken {
    std::string path;
    std::uint64_t files = 0;  // its files read so far
    std::uint64_t bytes = 0;
    bool summary_due = false;  // its summary line is still to come
    bool in_totals = false;    // the closing block has begun
  };
  FolderTaken taken_;
  bool nul_name_told_ = false;  // a name with a NUL was warned of
  /// The lines of the folder's table that its columns could not read, told
  /// once the folder ends, whatever parts they were read in.
  struct UnreadTable {
    std::string folder;
    std::size_t lines = 0;
    std::size_t first_line = 0;
  };
  std::optional<UnreadTable> unread_table_;
  std::size_t batches_taken_ = 0;
  std::size_t lines_taken_ = 0;  // the lines of the batches taken so far

  /// Of a kind that tells its entries whole, the single-byte code page that
  /// its lines are read in where they are not UTF-8: the one given, else 437.
  std::optional<SingleByteUtf8> single_byte_text_;
  /// A listing of full paths: the folders its lines name, noted by the survey,
  /// and the one dialect that every part is read through, which they tell
  /// the folders; its reading changes nothing, on several threads at once.
  std::unique_ptr<FolderSet> path_folders_;
  std::unique_ptr<PathDialect> path_dialect_;
  /// The errno value of a read of a line that a folder of `path_folders_`
  /// was held by, which failed: the part being read then fails with it.
  mutable std::atomic<int> folder_error_{0};
  /// What the marks of a kind that tells its entries whole tell so far.
  struct ToldTaken {
    bool in_folder = false;                // the last Folder taken is `taken_.path`
    std::uint64_t folders = 0, files = 0;  // the entries taken, `.` and `..` left out
    std::uint64_t untyped = 0;             // those of `files` of no type
    bool warned_of_dates = false;
  };
  ToldTaken told_;
};

#endif  // CDLISTPAGE_RECORDS_LISTING_RECORDS_H_
