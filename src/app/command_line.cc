/*
 * Turns the program's arguments into one CommandLine and builds the help and version texts.
 * parse_command_line makes a single pass that sorts the arguments into names and option values
 * kept as text, checked then judges the names and the format, and with_values_read turns the
 * remaining texts into values. A fault is returned, not thrown: the result is then a fresh
 * CommandLine whose action is usage_error, so a caller has to look at action before it uses the
 * other fields. Since values are judged only after the pass, options and names may be mixed in any
 * order.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/code_page.h"

namespace {

/// An option that takes a value, and where the value goes.
struct ValueOption {
  std::string_view name;
  // A pointer to a member, so the parser stores any value with one statement, and two spellings
  // such as -o and --output can share a field.
  std::optional<std::string> CommandLine::*value;
};

// An option listed here is parsed without further code, but its member has to be a
// std::optional<std::string>; a value that needs checking gets its check in checked or
// with_values_read.
constexpr ValueOption VALUE_OPTIONS[] = {
    {"--title", &CommandLine::title},
    {"--codepage", &CommandLine::code_page_name},
    {"--format", &CommandLine::format_name},
    {"-o", &CommandLine::output},
    {"--output", &CommandLine::output},
    {"--date-order", &CommandLine::date_order_name},
    {"--listing", &CommandLine::listing_choice_name},
};

/// The formats by name.
struct FormatName {
  std::string_view name;
  OutputFormat format;
};

// Both the lookup of --format and the list in its error message are made from this table, so a new
// format has to be added here to be accepted and named.
constexpr FormatName FORMAT_NAMES[] = {
    {"classic", OutputFormat::classic},
    {"csv", OutputFormat::csv},
    {"jsonl", OutputFormat::jsonl},
    {"catalog", OutputFormat::catalog},
};

// The most names allowed without -o: the listing and the page.
constexpr std::size_t MAX_NAMES = 2;

/// The names of the formats, as a list: "classic, csv, jsonl, catalog".
std::string format_names() {
  std::string names;
  for (const FormatName& format : FORMAT_NAMES) {
    if (!names.empty()) names += ", ";
    names += format.name;
  }
  return names;
}

// Starts from a fresh CommandLine, so nothing parsed before the fault reaches the caller.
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

// Compares whole names: "--titl" and "-oPAGE" are not found, and the result is then null.
const ValueOption* find_value_option(std::string_view name) {
  for (const ValueOption& option : VALUE_OPTIONS) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

/// `words` broken into lines of at most `width` characters, each after `indent`.
std::string wrapped(std::string_view words, std::size_t width, std::string_view indent) {
  std::string text, line(indent);
  // The step drops the word and the space after it; the inner min keeps the last word, which has
  // no space after it, from removing more than is left.
  for (std::size_t end; !words.empty(); words.remove_prefix(std::min(end + 1, words.size()))) {
    end = std::min(words.find(' '), words.size());
    const std::string_view word = words.substr(0, end);
    // A line longer than the indent already holds a word. With width 80, a line of 75 characters
    // takes a word of 4 (75 + 1 + 4 = 80), while a word of 5 starts a new line. A word too long
    // for any line is put on one of its own, not split.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      text.append(line).append("\n");
      line = indent;
    } else if (line.size() > indent.size()) {
      line += ' ';
    }
    line += word;
  }
  // The last line is still pending when the loop ends; for empty words this gives the indent
  // alone.
  return text.append(line).append("\n");
}

/// The command line with the values of its date order, listing kind and code
/// page read, or the usage error of the first that names none.
CommandLine with_values_read(CommandLine command) {
  if (command.date_order_name) {
    if (*command.date_order_name != "dmy" && *command.date_order_name != "mdy") {
      return usage_error("unknown date order '" + *command.date_order_name + "'");
    }
    // "dmy" gives true and "mdy" false; without the option day_first keeps its default, false.
    command.day_first = *command.date_order_name == "dmy";
  }
  if (command.listing_choice_name) {
    const std::optional<ListingChoice> kind = find_listing_choice(*command.listing_choice_name);
    if (!kind) return usage_error("unknown listing kind '" + *command.listing_choice_name + "'");
    command.listing_choice = *kind;
  }
  if (command.code_page_name) {
    const std::optional<CodePage> code_page = find_code_page(*command.code_page_name);
    if (!code_page) return usage_error("unknown code page '" + *command.code_page_name + "'");
    command.code_page = *code_page;
  }
  return command;
}

/// The command line with its names checked and its values read, or the
/// usage error they make.
CommandLine checked(CommandLine command) {
  // These checks hold only with -o, where every name is a listing. Without it, "- -" is a valid
  // pair: standard input as the listing and standard output as the page.
  if (command.output) {
    if (command.output->empty()) return usage_error("an empty name is no file name");
    if (command.names.empty()) return usage_error("no listing given for the output file");
    if (std::count(command.names.begin(), command.names.end(), "-") > 1) {
      return usage_error("'-' may stand for standard input only once");
    }
  }
  if (command.format_name) {
    const auto found =
        std::find_if(std::begin(FORMAT_NAMES), std::end(FORMAT_NAMES),
                     [&](const FormatName& f) { return f.name == *command.format_name; });
    if (found == std::end(FORMAT_NAMES)) {
      return usage_error("unknown format '" + *command.format_name + "' (" + format_names() + ")");
    }
    // The format must be set before the next check, which tests it rather than its name.
    command.format = found->format;
  }
  // Every name of a records' format is a listing: its output is named by -o
  // alone, so that no listing is ever taken for it.
  if (command.format != OutputFormat::classic && !command.output) {
    // format_name can be dereferenced here: the format differs from its default, classic, only
    // when a name was given and found.
    return usage_error("--format " + *command.format_name +
                       " writes to the file named by -o (-o - for standard output)");
  }
  if (!command.output && command.names.size() > MAX_NAMES) {
    // Names count from 0, so index MAX_NAMES is the first name too many: for "a b c" the message
    // quotes c.
    return usage_error("one name too many: '" + command.names[MAX_NAMES] +
                       "' (with several listings, name the output with -o)");
  }
  // With -o there is always a page, so this stops only a lone "-".
  if (command.reads_standard_input() && !command.page()) {
    return usage_error("'-' as the listing needs the page's name on the command line too");
  }
  return with_values_read(std::move(command));
}

}  // namespace

// Looks at listings(), not names, so a page "-" does not count: without -o, "- page.htm" gives
// true and "list.txt -" gives false.
bool CommandLine::reads_standard_input() const {
  const std::vector<std::string> all = listings();
  return std::find(all.begin(), all.end(), "-") != all.end();
}

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is a name although it begins like an option, and "/?" is an option although it
    // does not. An empty argument has to be caught before argument[0] is looked at, and is refused
    // even after "--".
    if (options_ended || argument == "-" || argument.empty() ||
        (argument[0] != '-' && argument != "/?")) {
      if (argument.empty()) return usage_error("an empty name is no file name");
      command.names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "--help" || argument == "/?") {
      // Returns without calling checked, so "a b c --help" shows the help although it has a name
      // too many. A fault met earlier in the pass still wins, as in "--bogus --help".
      return action(CommandLine::Action::show_help);
    }
    if (argument == "--version") return action(CommandLine::Action::show_version);
    // --name VALUE or --name=VALUE
    const std::size_t equals = argument.find('=');
    // Without "=", equals is npos and substr yields the whole argument.
    const ValueOption* option = find_value_option(std::string_view(argument).substr(0, equals));
    if (!option) return usage_error("unknown option '" + argument + "'");
    if (equals != std::string::npos) {
      // Splits at the first "=" only: "--title=a=b" gives the title "a=b", and "--title=" an empty
      // one. When an option is repeated, the last value replaces the earlier ones.
      command.*option->value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, so "-o -" names standard output and
      // "--title --help" sets a title. The increment keeps the loop from reading it again.
      command.*option->value = arguments[++i];
    } else {
      return usage_error("option '" + argument + "' needs a value");
    }
  }
  return checked(std::move(command));
}

std::string help_text() {
  // The option texts are written by hand: a change to VALUE_OPTIONS or FORMAT_NAMES has to be
  // repeated here. Only the code pages are listed from known_code_page_names, wrapped at 80
  // columns.
  return "Usage: cdlistpage [OPTION]... [LISTING [PAGE]]\n"
         "  or:  cdlistpage [OPTION]... -o PAGE LISTING...\n"
         "Writes an HTML page headed \"MP3s on this CD\" with one line for every file or\n"
         "folder that LISTING, a saved Windows dir listing of a CD, names; or the\n"
         "listings' discs, folders and entries as CSV, as JSON Lines, or as one\n"
         "catalog page to browse and search.\n"
         "A name not given here is asked for at the console. LISTING '-' reads the\n"
         "listing from standard input (then PAGE must be given too); PAGE '-' writes\n"
         "the page to standard output. A LISTING that is a folder is read directly,\n"
         "with everything under it, as dir /s would list it.\n"
         "\n"
         "Options:\n"
         "  --format FORMAT     what is written: classic (the page, the default), csv\n"
         "                      or jsonl (one record per entry), or catalog (every\n"
         "                      disc, folder and entry in one page with a search);\n"
         "                      all but classic write to the file named by -o\n"
         "  -o, --output PAGE   the output file; every name is then a listing, and\n"
         "                      there may be any number of them\n"
         "  --title TEXT        the page's heading in place of \"MP3s on this CD\"\n"
         "  --codepage CP       the code page of the listing's names: each character\n"
         "                      beyond ASCII is written as a character reference such\n"
         "                      as &#233;; in CSV and JSON Lines each listing's own is\n"
         "                      told by its language unless one is given\n"
         "  --date-order ORDER  dmy or mdy: day or month first, where a listing's dates\n"
         "                      allow both\n"
         "  --listing KIND      what the listings are: dir, powershell, bare (the names\n"
         "                      of dir /b), tree (tree /f, or Linux tree) or ls (ls -lR);\n"
         "                      auto, the default, tells them by their first lines,\n"
         "                      dir /s /b and find too, but never bare\n"
         "  -h, --help, /?      show this help and exit\n"
         "  --version           show the version and exit\n"
         "  --                  end the options: every argument after it is a name\n"
         "\n"
         "Code pages, by number with or without cp (850, cp850):\n" +
         wrapped(known_code_page_names(), 80, "  ") +
         "\n"
         "Exit status: 0 when the page was written; 1 when it was not, with one line\n"
         "on standard error that says why; 2 when the command line is wrong.\n";
}

std::string version_text() {
  // The two macros have to be string literals, since they are joined to their neighbours by
  // adjacency and not by +.
  return "cdlistpage " CDLISTPAGE_VERSION "\n" CDLISTPAGE_COPYRIGHT
         "\n"
         "License: MIT <https://opensource.org/licenses/MIT>\n";
}
