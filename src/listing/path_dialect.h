// The full paths of `dir /s /b` (and dir /b /s /a-d, Get-ChildItem -Recurse
// -Name with a full path) and of `find`: one path a line, D:\Music\01.mp3,
// \\server\share\x.mp3, /media/cdrom/Jazz/01.mp3 or ./Jazz/01.mp3.
#ifndef CDLISTPAGE_LISTING_PATH_DIALECT_H_
#define CDLISTPAGE_LISTING_PATH_DIALECT_H_

#include <functional>
#include <memory>
#include <string_view>

#include "listing/dialect.h"

/// True for a line that begins as a full path does: a drive (D:\), a share
/// (\\server\), the root (/), or the folder find starts at (. or ./).
bool is_full_path(std::string_view line);

/// The folder that the path on `line` is in, as an entry of it tells it
/// (D:\ for D:\x); empty for a blank line and a name with no folder.
std::string_view path_folder(std::string_view line);

/// Reads a listing of full paths: each an entry, its last name, of the folder
/// that the path before it names. A path that is the folder of another line's
/// path is a folder; any other a file where its name has an extension, else
/// of no type told.
class PathDialect : public Dialect {
 public:
  /// True where `path` is the folder of a line of the listing.
  using IsFolder = std::function<bool(std::string_view path)>;

  /// With `fields` of names, each entry's name alone: its folder and whether
  /// it is one are left untold.
  explicit PathDialect(EntryFields fields = EntryFields::whole)
      : names_only_(fields == EntryFields::names) {}

  /// Its lines come in UTF-8, whatever `code_page` says: the records decode them
  /// first, as a path is split at its separators only once it is characters.
  /// No path is a folder here: read_path is told the listing's folders.
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  /// Reads what the line says, in UTF-8, into `read`, which comes empty, its
  /// path a folder where `is_folder` (if any) says so; it changes nothing, so
  /// the parts of the listing are read through one dialect on several
  /// threads at once.
  void read_path(std::string_view line, const IsFolder& is_folder, ListingLine& read) const;
  std::unique_ptr<Dialect> copy() const override { return std::make_unique<PathDialect>(*this); }
  bool reads_names_alike() const override { return true; }

 private:
  bool names_only_;
};

#endif  // CDLISTPAGE_LISTING_PATH_DIALECT_H_
