// The command line: cdlistpage [OPTION]... [LISTING [PAGE]]
#ifndef CDLISTPAGE_COMMAND_LINE_H_
#define CDLISTPAGE_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "text/code_page.h"

/// What the command line asks for.
struct CommandLine {
  enum class Action { convert, show_help, show_version, usage_error };

  Action action = Action::convert;
  /// The names given, in order: none, the listing, or the listing and the
  /// page. A name "-" here stands for standard input or standard output.
  std::vector<std::string> names;
  /// --title: the page's heading in place of the usual one.
  std::optional<std::string> title;
  /// --codepage: the name of the code page that the listing's names are in,
  /// and that code page.
  std::optional<std::string> code_page_name;
  CodePage code_page;
  /// For a usage error: what is wrong, for the error line.
  std::string problem;

  bool reads_standard_input() const { return !names.empty() && names[0] == "-"; }
  bool writes_standard_output() const { return names.size() == 2 && names[1] == "-"; }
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
