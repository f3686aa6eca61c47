/*
 * Prompts for a name and reads one word in answer. White space before the word is skipped, so a
 * line end left over from an earlier answer does no harm; of "my list.txt" the answer is "my", and
 * the rest waits for the next call.
 */
#include "dialogue.h"

#include <string>

#include "report.h"

namespace {

bool is_white_space(char byte) {
  switch (byte) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
      return true;
    default:
      return false;
  }
}

}  // namespace

Dialogue::Dialogue() : input_(File::standard_input()), output_(File::standard_output()) {}

std::optional<std::string> Dialogue::ask(std::string_view prompt, std::string_view which_file) {
  output_.write(prompt);
  char byte;
  do {
    if (!read_byte(byte)) {
      report_failure("standard input ended", "no name given for the " + std::string(which_file));
      return std::nullopt;
    }
  } while (is_white_space(byte));
  std::string answer(1, byte);
  while (read_byte(byte) && !is_white_space(byte)) answer += byte;
  return answer;
}

bool Dialogue::read_byte(char& byte) {
  return input_.read(&byte, 1) == 1;
}
