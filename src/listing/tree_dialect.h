// The folder tree of Windows `tree /f` and `tree /f /a` (and `tree` without
// /f: folders only), as cmd saves it in the console's code page or PowerShell
// in UTF-16: its heading lines with the volume's label and serial number, the
// root's line, then four columns a level, drawn with box characters or with
// +---, \--- and | (/a). A folder's files come first, indented with no branch,
// then its subfolders, each on a branch.
#ifndef CDLISTPAGE_LISTING_TREE_DIALECT_H_
#define CDLISTPAGE_LISTING_TREE_DIALECT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listing/dialect.h"

/// The volume that the first line of a Windows tree names, in any language
/// it is known in, and where its label begins; npos for no such line.
std::size_t tree_heading_label(std::string_view line);

/// True for a line that begins with one of the tree's branches or columns,
/// "├───", "└───", "│   ", "+---", "\---" or "|   ", in UTF-8.
bool begins_tree_column(std::string_view line);

/// Reads a Windows tree: each file and folder an entry of the folder above
/// it, with that folder's full path.
class TreeDialect : public Dialect {
 public:
  /// With `fields` of names, each entry's name and type alone: the folders'
  /// paths are not opened, and no entry's folder is told.
  explicit TreeDialect(EntryFields fields = EntryFields::whole)
      : names_only_(fields == EntryFields::names) {}

  /// Reads a line in UTF-8, whatever `code_page` says: the records decode the
  /// lines first, so that the box characters of every code page are the same.
  bool read(std::string_view line, const CodePage& code_page, ListingLine& read) override;
  /// Follows the open folders through a line: a folder's branch opens one.
  void follow(std::string_view line) override;
  /// True for a line that may be a folder's branch, which holds three dashes.
  bool may_change_state(std::string_view line) const override;
  std::unique_ptr<Dialect> copy() const override { return std::make_unique<TreeDialect>(*this); }
  bool carries_state() const override { return !in_heading_; }
  /// Past the heading: a line's columns alone tell its name.
  bool reads_names_alike() const override { return !in_heading_; }

 private:
  /// Reads what the line says, in UTF-8, into `read`, which comes empty.
  void told_line(std::string_view line, ListingLine& read);
  void read_heading(std::string_view line, ListingLine& read);

  bool names_only_;
  bool in_heading_ = true;          // the root's line is still to come
  std::vector<std::string> paths_;  // of the open folders, the root's first
};

#endif  // CDLISTPAGE_LISTING_TREE_DIALECT_H_
