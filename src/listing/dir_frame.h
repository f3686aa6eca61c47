// The lines that `dir` of every Windows writes around its entry lines, the
// same for the dialects of Windows NT and of Windows 95/98 and DOS (and for
// the folder headings of PowerShell): the volume line, a folder's heading,
// the serial number, a folder's summary and the heading of the closing block.
// Only a line that begins with a blank can be one of them.
#ifndef CDLISTPAGE_LISTING_DIR_FRAME_H_
#define CDLISTPAGE_LISTING_DIR_FRAME_H_

#include <optional>
#include <string_view>

#include "listing/line_layout.h"

/// Reads an indented line as the lines that come before any entry rule: a
/// volume line or a folder's heading; nullopt for any other line.
std::optional<ListingLine> read_volume_or_heading(std::string_view line);

/// Reads an indented line that is no entry: the serial number, a summary,
/// the heading of the closing block, or nothing (other).
ListingLine read_frame_line(std::string_view line);

/// Reads a line into `read` for a `dir` dialect whose entry rule is
/// `read_entry`, which yields false where it leaves the line to the next
/// dialect, as this does then: where it takes it, an indented line that is a volume line or a
/// heading is that (the frame's words win over an entry's), and one that the rule finds no entry or
/// end marker in is read for the rest of the frame.
template <typename EntryRule>
bool read_dir_line(std::string_view line, EntryRule read_entry, ListingLine& read) {
  if (!read_entry(line, read)) return false;
  if (!is_indented(line)) return true;
  if (std::optional<ListingLine> head = read_volume_or_heading(line)) {
    read = *head;
  } else if (read.kind == LineKind::other) {
    read = read_frame_line(line);
  }
  return true;
}

#endif  // CDLISTPAGE_LISTING_DIR_FRAME_H_
