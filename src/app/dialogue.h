// The console dialogue: the prompts for the names of the listing and the page.
#ifndef CDLISTPAGE_DIALOGUE_H_
#define CDLISTPAGE_DIALOGUE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

constexpr std::string_view LISTING_PROMPT = "Please enter the name of the input file: ";
constexpr std::string_view PAGE_PROMPT = "Please enter the name of the output file: ";

/// What a console window of the program's own shows as the run ends.
constexpr std::string_view CLOSE_PROMPT = "Press Enter to close this window.";

/// Shows CLOSE_PROMPT and waits until Enter is pressed (or standard input
/// ends).
void wait_for_enter();

/// The longest answer taken: the longest path that Windows allows.
constexpr std::size_t MAX_ANSWER_SIZE = 32767;

/// Asks for names on standard output and reads the answers from standard
/// input, one byte per read, so that nothing after an answer is consumed.
///
/// An answer is one word, or a name in double quotes that may hold spaces.
/// Blank lines are no answer, and a word that follows an answer on its line
/// answers the next prompt. A CR before a LF ends the line with it, and a
/// UTF-8 byte order mark before the first answer is dropped.
class Dialogue {
 public:
  Dialogue();

  /// Shows `prompt` and reads the next answer, the name of `which_file`;
  /// nullopt, once the reason is reported, when there is none.
  std::optional<std::string> ask(std::string_view prompt, std::string_view which_file);

  /// Checks that the listing `name`, a file or a folder, can be opened, as
  /// soon as it is named,
  /// so that a mistyped name is not followed by a prompt for the page; false,
  /// once reported, when it cannot.
  bool check_listing(const std::string& name);

  /// Checks that only white space follows the last answer on its line; false,
  /// once reported, when more follows.
  bool finish();

 private:
  enum class Read { byte, end, error };

  /// Reads one byte into `byte_`: the next held one, or one from standard
  /// input.
  Read read_byte();
  Read read_input_byte();
  /// Drops a UTF-8 byte order mark at the start of the answers; the bytes
  /// read that are not one are held.
  void drop_byte_order_mark();
  std::optional<std::string> read_word(std::string_view which_file);
  std::optional<std::string> read_quoted(std::string_view which_file);
  /// Takes `byte` into `answer`; false, once reported, when it cannot be
  /// part of a name.
  bool take_byte(char byte, std::string& answer, std::string_view which_file);
  void report_read_failure(Read read, std::string_view which_file);
  /// Drops what is left of a refused line that the user is typing.
  void drop_rest_of_line();

  AnswerInput input_;
  File output_;
  char byte_ = 0;
  Read last_read_ = Read::byte;
  /// The last answer so far, and whether the byte that ended it ended its line.
  std::string last_answer_;
  bool line_ended_ = true;
  bool at_start_ = true;  // nothing has been read yet
  /// Standard input ended: a terminal's one end of input (Ctrl-D) ends the
  /// dialogue, and nothing typed after it is read.
  bool input_ended_ = false;
  std::string held_;  // bytes read but not yet taken
};

#endif  // CDLISTPAGE_DIALOGUE_H_
