// A saved listing read as records: its disc, its folders from their headings,
// and each entry with its type, size, time and short name.
#ifndef CDLISTPAGE_RECORDS_LISTING_RECORDS_H_
#define CDLISTPAGE_RECORDS_LISTING_RECORDS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "listing/line_layout.h"
#include "listing/listing_scanner.h"
#include "records/record.h"
#include "text/code_page.h"

/// How the day and month of a date such as 03.04.99 are told apart.
enum class DateOrder { day_first, month_first };

/// How a listing is read as records.
struct ListingRecordOptions {
  std::string listing;                  // the listing's name as given
  std::string disc_name;                // the disc's name where the listing gives no label
  CodePage code_page;                   // raw: each listing's own, told by its language
  std::optional<DateOrder> date_order;  // where a listing's dates allow both
  std::function<void(std::string_view warning)> warn;          // a warning about the listing
  std::size_t chunk_size = ListingReader::DEFAULT_CHUNK_SIZE;  // of each read
  std::uint64_t size_hint = 0;  // the listing's size where it is known, else 0
};

/// The records of one listing, one at a time. The listing is read whole
/// first, as the order of day and month in its dates holds for all of them;
/// its text is then held until the last record.
class ListingRecords {
 public:
  ListingRecords(ListingSource source, ListingRecordOptions options);

  /// The next record, valid until the next call; nullopt after the DiscEnd,
  /// or when reading failed.
  std::optional<Record> next();

  /// True when reading the listing failed; the source knows why.
  bool failed() const { return failed_; }

  /// How many entries the listing holds, `.` and `..` included.
  std::size_t entries_found() const { return entries_found_; }

 private:
  /// What the whole listing tells before its records are made.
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
    std::size_t entries = 0;       // `.` and `..` included

    /// Adds what a later part of the listing tells.
    void take(const Survey& later);
  };

  void read_listing(ListingSource source);
  void survey_text();
  static void survey(std::string_view text, Survey& survey);
  static void survey_line(const ListingLine& line, std::string_view text, Survey& survey);
  void choose_code_page();
  void choose_date_order();
  std::optional<std::string_view> next_line();
  Record make_disc();
  Record make_folder(const ListingLine& line);
  Record make_entry(const ListingLine& line);
  void take_summary(const ListingLine& line);
  std::optional<Timestamp> read_modified(const ListingLine& line);
  void decode(std::string_view bytes, std::string& out) const;
  std::string long_path(std::string_view short_path) const;

  ListingRecordOptions options_;
  std::string text_;  // the listing's lines, each ended by a LF, up to its end marker
  std::size_t at_ = 0;
  bool failed_ = false;
  std::size_t entries_found_ = 0;
  Survey survey_;
  ListingLineReader line_reader_;  // the lines read for the records, after the survey
  CodePage code_page_;
  DateOrder date_order_ = DateOrder::month_first;

  enum class Stage { disc, records, ended };
  Stage stage_ = Stage::disc;
  bool in_folder_ = false;
  std::optional<ListingLine> waiting_entry_;  // an entry ahead of the first heading
  std::string label_;                         // the label in UTF-8
  std::string folder_;                        // the current folder's path
  std::string short_folder_;  // its path as the listing's heading writes it, decoded
  std::string name_;
  std::string short_name_;
  std::string raw_short_name_;  // the short name in the listing's bytes
  std::string target_;
  std::uint64_t folder_files_ = 0;  // the current folder's files read so far
  std::uint64_t folder_bytes_ = 0;
  bool summary_due_ = false;  // the folder's summary line is still to come
  bool in_totals_ = false;    // the closing block has begun
  /// The long path of each folder of a Windows 95/98 listing, by its short
  /// path, as the entry lines of its parent tell them.
  std::map<std::string, std::string, std::less<>> long_paths_;
};

#endif  // CDLISTPAGE_RECORDS_LISTING_RECORDS_H_
