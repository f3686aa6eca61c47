// The console dialogue: the prompts for the names of the listing and the page.
#ifndef CDLISTPAGE_DIALOGUE_H_
#define CDLISTPAGE_DIALOGUE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

constexpr std::string_view LISTING_PROMPT = "Please enter the name of the input file: ";
constexpr std::string_view PAGE_PROMPT = "Please enter the name of the output file: ";

/// Asks for names on standard output and reads the answers from standard
/// input, one byte per read, so that nothing after an answer is consumed.
class Dialogue {
 public:
  Dialogue();

  /// Shows `prompt` and reads the next answer, the name of `which_file`;
  /// nullopt, once the reason is reported, when there is none.
  std::optional<std::string> ask(std::string_view prompt, std::string_view which_file);

 private:
  /// Reads one byte into `byte`; false at the end of standard input.
  bool read_byte(char& byte);

  File input_;
  File output_;
};

#endif  // CDLISTPAGE_DIALOGUE_H_
