// The pipeline from a source of records to a writer: a saved listing's parts
// read, and their rows made, on the helper threads, and taken in order on
// the run's thread; a folder walk's batches, whose folders its own helpers
// read, written and taken in the same way on the run's thread.
#ifndef CDLISTPAGE_PIPELINE_RECORD_PIPELINE_H_
#define CDLISTPAGE_PIPELINE_RECORD_PIPELINE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <vector>

#include "output/page_stream.h"
#include "output/record_rows.h"
#include "pipeline/writer_interface.h"
#include "platform/in_order.h"
#include "records/listing_records.h"
#include "records/record_batch.h"

namespace pipeline_parts {

/// A part's batch of records, and the rows that the writer's Rows wrote for
/// its entries.
struct WrittenPart {
  RecordBatch batch;
  RowBuffer rows;
  std::vector<std::size_t> row_ends;  // where the rows end at each of the batch's marks
  /// Its helper ran short of memory: it is read as it is taken, on the run's
  /// thread, into what it holds already.
  bool redo = false;
};

/// How many of the listing's parts are held at once, read or being read,
/// where each holds about `part_size` bytes of it: a part for each thread and
/// two more, but for no more than about MOST_HELD bytes of the listing, as a
/// part's rows take several times its bytes. The run's thread takes a part in
/// a fraction of the time that a helper reads it: with about ten parts held
/// it seldom waits or wakes a helper (with five, the run took 40 % longer on
/// 15 processors); more only hold memory.
inline std::size_t parts_held(std::size_t part_size) {
  constexpr std::size_t MOST_HELD = 320 * 1024;
  const std::size_t by_bytes = MOST_HELD / std::max<std::size_t>(part_size, 1);
  return std::max<std::size_t>(std::min(helping_threads() + 2, by_bytes), 3);
}

/// Whether the rows of the parts go to the page as they are: where many
/// helpers read the parts, and the run's thread that takes them is the
/// limit. On fewer processors the helpers are, and a copy of the rows into
/// the page buffer costs the system less than writes of many blocks (on one
/// processor, 0.14 against 0.21 s of system time for the 98 listing's CSV).
inline bool hands_rows_as_they_are() {
  return helping_threads() >= 4;
}

/// The rows of the parts taken, handed to the page as they are rather than
/// copied where `hands_rows_as_they_are`, each kept until the page's sink is
/// done with it; then it is a spare, for the rows of a part read later.
class HandedRows {
 public:
  explicit HandedRows(PageStream& page) : page_(page), keeps_(hands_rows_as_they_are()) {}
  HandedRows(const HandedRows&) = delete;
  HandedRows& operator=(const HandedRows&) = delete;
  /// Makes the sink be done with every row handed before they go.
  ~HandedRows() {
    page_.keep_blocks(false);
    if (kept_any_) page_.flush();
  }

  /// Takes a part by `take`, which hands its `rows` to the page: as they are
  /// where they are long enough to be worth keeping, the part then given a
  /// spare buffer for its next rows; else copied.
  template <typename Take>
  void take(RowBuffer& rows, const Take& take) {
    const bool kept = keeps_ && rows.size() >= KEPT_LEAST;
    kept_any_ = kept_any_ || kept;  // the page may read them, though `take` throws
    page_.keep_blocks(kept);
    take();
    page_.keep_blocks(false);
    if (!kept) return;
    handed_.push_back({std::move(rows), page_.kept_until()});
    rows = spare();
  }

 private:
  /// Fewer rows than this are copied: no more buffers are kept than the page's
  /// sink takes at once, however short each part's rows.
  static constexpr std::size_t KEPT_LEAST = 4096;
  /// A buffer that holds room for more than this, grown for a long part, is
  /// let go once the sink is done with it, rather than kept as a spare.
  static constexpr std::size_t SPARE_MOST = 256 * 1024;

  /// A buffer that the sink is done with, or a new one.
  RowBuffer spare() {
    while (!handed_.empty() && page_.is_done_with(handed_.front().kept_until)) {
      RowBuffer rows = std::move(handed_.front().rows);
      handed_.pop_front();
      if (rows.capacity() <= SPARE_MOST) {
        rows.clear();
        return rows;
      }
    }
    return RowBuffer();
  }

  struct Handed {
    RowBuffer rows;
    std::uint64_t kept_until;  // the page's sink is done with them after this hand-over
  };
  PageStream& page_;
  const bool keeps_;           // hands rows as they are
  bool kept_any_ = false;      // has handed rows as they are
  std::deque<Handed> handed_;  // in the order handed
};

/// Writes the rows of the batch's entries, as the writer writes them in each
/// of its folders; on any thread.
template <typename Writer>
void write_part_rows(const Writer& writer, WrittenPart& part) {
  const RecordBatch& batch = part.batch;
  part.rows.clear();
  part.row_ends.clear();
  auto rows = writer.rows(Folder{batch.folder});
  std::size_t entry = 0;
  for (const BatchMark& mark : batch.marks) {
    for (; entry < mark.at; ++entry) append_row(rows, batch.entries[entry], part.rows);
    part.row_ends.push_back(part.rows.size());
    if (mark.kind == BatchMark::Kind::folder) rows = writer.rows(Folder{mark.text});
  }
  for (; entry < batch.entries.size(); ++entry) append_row(rows, batch.entries[entry], part.rows);
}

/// Reads a part's records into `part` and writes their rows; on any thread.
template <typename Writer>
void read_part_rows(const ListingRecords& records, const Writer& writer, std::size_t index,
                    WrittenPart& part) {
  records.read_part(index, part.batch);
  write_part_rows(writer, part);
}

/// Takes the part's records in order: its folders and its rows through the
/// writer, the rest by their source (the listing's records, or a walk).
template <typename Source, typename Writer>
void take_part(Source& records, Writer& writer, const WrittenPart& part) {
  const RecordBatch& batch = part.batch;
  std::size_t entry = 0, row = 0;
  const auto write_rows = [&](std::size_t entry_end, std::size_t row_end) {
    if (entry_end == entry) return;
    writer.write_rows(part.rows.text().substr(row, row_end - row), &batch.entries[entry],
                      entry_end - entry);
    entry = entry_end;
    row = row_end;
  };
  for (std::size_t i = 0; i < batch.marks.size(); ++i) {
    write_rows(batch.marks[i].at, part.row_ends[i]);
    if (const std::optional<Folder> folder = records.take(batch.marks[i])) writer.write(*folder);
  }
  write_rows(batch.entries.size(), part.rows.size());
  records.take_end(batch);
}

}  // namespace pipeline_parts

/// The records of a saved listing through the writer: its parts read, and
/// their rows written, on several threads at once, and taken in order. Stops
/// where the page or the listing's reading fails; writes nothing of a listing
/// whose survey failed.
template <typename Writer>
void write_listing_parts(ListingRecords& records, Writer& writer, PageStream& page) {
  static_assert(is_row_writer<Writer>());
  if (records.failed()) return;
  using pipeline_parts::WrittenPart;
  std::vector<WrittenPart> parts(pipeline_parts::parts_held(records.part_size()));
  pipeline_parts::HandedRows handed(page);  // before the parts' buffers go
  writer.write(records.disc());
  work_in_order(
      records.part_count(), parts.size(),
      [&](std::size_t part, std::size_t slot) {
        parts[slot].redo = false;
        try {
          pipeline_parts::read_part_rows(records, writer, part, parts[slot]);
        } catch (const std::bad_alloc&) {
          parts[slot].redo = true;  // what the part holds already is used again then
        }
      },
      [&](std::size_t part, std::size_t slot) {
        WrittenPart& taken = parts[slot];
        if (taken.redo) pipeline_parts::read_part_rows(records, writer, part, taken);
        handed.take(taken.rows, [&] { pipeline_parts::take_part(records, writer, taken); });
        return !page.failed() && !records.failed() && !records.ended();
      });
  writer.write(DiscEnd{});
}

/// The records of a source that yields its batches in order (`disc()`, then
/// `next_batch(batch)` until it yields false, as a folder walk does) through
/// the writer, each batch's rows written and taken as a listing part's are,
/// `progress(source)` called after each; yields how many entries were
/// written. Stops where the page fails.
template <typename Source, typename Writer, typename Progress>
std::size_t write_batches(Source& source, Writer& writer, PageStream& page, Progress progress) {
  static_assert(is_row_writer<Writer>());
  pipeline_parts::WrittenPart part;
  pipeline_parts::HandedRows handed(page);  // before the part's buffer goes
  std::size_t entries = 0;
  writer.write(source.disc());
  while (!page.failed() && source.next_batch(part.batch)) {
    pipeline_parts::write_part_rows(writer, part);
    handed.take(part.rows, [&] { pipeline_parts::take_part(source, writer, part); });
    entries += part.batch.entries.size();
    progress(source);
  }
  if (!page.failed()) writer.write(DiscEnd{});
  return entries;
}

#endif  // CDLISTPAGE_PIPELINE_RECORD_PIPELINE_H_
