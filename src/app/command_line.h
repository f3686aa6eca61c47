// The command line: cdlistpage [OPTION]... [LISTING [PAGE]], or
// cdlistpage [OPTION]... -o PAGE LISTING...
#ifndef CDLISTPAGE_COMMAND_LINE_H_
#define CDLISTPAGE_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "listing/listing_kind.h"
#include "text/code_page.h"

/// What the run writes: the classic page, or the records in one format.
enum class OutputFormat { classic, csv, jsonl, catalog };

/// What the command line asks for.
struct CommandLine {
  enum class Action { convert, show_help, show_version, usage_error };

  Action action = Action::convert;
  /// The names given, in order: without -o none, the listing, or the
  /// listing and the page; with it, the listings. A name "-" here stands for
  /// standard input or standard output.
  std::vector<std::string> names;
  /// -o, --output: the output file; every name is then a listing.
  std::optional<std::string> output;
  /// --format: what is written.
  std::optional<std::string> format_name;
  OutputFormat format = OutputFormat::classic;
  /// --date-order: dmy or mdy, for the dates that allow both.
  std::optional<std::string> date_order_name;
  bool day_first = false;
  /// --title: the page's heading in place of the usual one.
  std::optional<std::string> title;
  /// --codepage: the name of the code page that the listing's names are in,
  /// and that code page.
  std::optional<std::string> code_page_name;
  CodePage code_page;
  /// --listing: the kind of the listings, or auto to tell it by their first lines.
  std::optional<std::string> listing_choice_name;
  ListingChoice listing_choice = ListingChoice::automatic;
  /// For a usage error: what is wrong, for the error line.
  std::string problem;

  /// The listings named on the command line, in order.
  std::vector<std::string> listings() const {
    if (output) return names;
    return names.empty() ? names : std::vector<std::string>{names[0]};
  }
  /// The output file's name, where the command line gives it.
  std::optional<std::string> page() const {
    if (output) return output;
    if (names.size() == 2) return names[1];
    return std::nullopt;
  }
  bool reads_standard_input() const;
};

/// Reads the arguments after the program's name. Options may stand before and
/// after the names; "--" ends them. --help and --version win over what follows
/// them; the first fault found makes a usage error.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

/// The text of --help.
std::string help_text();

/// The text of --version: the version, the copyright line and the licence.
std::string version_text();

#endif  // CDLISTPAGE_COMMAND_LINE_H_
