/*
 * Sorts the arguments into options and names in one pass from left to right. parse_command_line()
 * prints nothing itself: the action in its result tells the caller what to do, and `problem` says
 * what is wrong with a faulty command line. The first error, or request for help or the version,
 * ends the pass, so the arguments after it are not looked at.
 */
#include "command_line.h"

#include <string_view>

namespace {

/// An option that takes a value, and where the value goes.
struct ValueOption {
  std::string_view name;
  // A pointer to member, so a further option with a value needs only its field in CommandLine and
  // a row in VALUE_OPTIONS.
  std::optional<std::string> CommandLine::*value;
};

constexpr ValueOption VALUE_OPTIONS[] = {
    {"--title", &CommandLine::title},
};

constexpr std::size_t MAX_NAMES = 2;

CommandLine usage_error(std::string problem) {
  CommandLine error;
  error.action = CommandLine::Action::usage_error;
  error.problem = std::move(problem);
  return error;
}

CommandLine action(CommandLine::Action action) {
  CommandLine command;
  command.action = action;
  return command;
}

const ValueOption* find_value_option(std::string_view name) {
  for (const ValueOption& option : VALUE_OPTIONS) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "-" alone is a name, and after "--" so is an argument such as "-x". The test for an empty
    // argument comes before the look at its first character.
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      if (argument.empty()) return usage_error("an empty name is no file name");
      if (command.names.size() == MAX_NAMES) {
        return usage_error("one name too many: '" + argument + "'");
      }
      command.names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") return action(CommandLine::Action::show_help);
    if (argument == "--version") return action(CommandLine::Action::show_version);
    // --name VALUE or --name=VALUE
    const std::size_t equals = argument.find('=');
    // Without "=", `equals` is npos and the whole argument is the name.
    const ValueOption* option = find_value_option(std::string_view(argument).substr(0, equals));
    if (!option) return usage_error("unknown option '" + argument + "'");
    if (equals != std::string::npos) {
      // Only the first "=" divides, so "--title=A=B" gives "A=B", and "--title=" gives an empty
      // value, not a missing one. A repeated option replaces the earlier value.
      command.*option->value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like: "--title --help" sets the title to
      // "--help".
      command.*option->value = arguments[++i];
    } else {
      return usage_error("option '" + argument + "' needs a value");
    }
  }
  // A missing page name would be asked for at the console, and the answer read from the same
  // standard input as the listing.
  if (command.reads_standard_input() && command.names.size() < MAX_NAMES) {
    return usage_error("'-' as the listing needs the page's name on the command line too");
  }
  return command;
}

std::string help_text() {
  return "Usage: cdlistpage [OPTION]... [LISTING [PAGE]]\n"
         "Writes an HTML page headed \"MP3s on this CD\" with one line for every file or\n"
         "folder that LISTING, a saved Windows dir listing of a CD, names.\n"
         "A name not given here is asked for at the console. LISTING '-' reads the\n"
         "listing from standard input (then PAGE must be given too); PAGE '-' writes\n"
         "the page to standard output.\n"
         "\n"
         "Options:\n"
         "  --title TEXT  the page's heading in place of \"MP3s on this CD\"\n"
         "  -h, --help    show this help and exit\n"
         "  --version     show the version and exit\n"
         "  --            end the options: every argument after it is a name\n"
         "\n"
         "Exit status: 0 when the page was written; 1 when it was not, with one line\n"
         "on standard error that says why; 2 when the command line is wrong.\n";
}

std::string version_text() {
  return "cdlistpage " CDLISTPAGE_VERSION "\n";
}
