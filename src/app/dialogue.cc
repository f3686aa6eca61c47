/*
 * Asks for file names on standard output and reads the answers from standard input a byte at a
 * time. ask skips white space and passes the first byte to read_word or read_quoted, which collect
 * the name through take_byte; finish, called after the last answer, checks that nothing but white
 * space follows on its line. The methods share the state of the input: byte_ is the byte read
 * last, last_read_ how that read went, and line_ended_ whether the last answer used up its line.
 * An answer leaves the rest of its line unread, so one line can answer several questions.
 */
#include "app/dialogue.h"

#include <cerrno>
#include <string>

#include "app/report.h"
#include "text/utf8_text.h"

namespace {

// Tests the bytes themselves, so the locale has no say and bytes beyond ASCII, as in UTF-8 names,
// count as part of a name.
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

void wait_for_enter() {
  File::standard_output().write(CLOSE_PROMPT);
  AnswerInput input;
  // The end of the input or a failed read ends the wait as well, so a closed input cannot hold the
  // program here.
  char byte = 0;
  while (input.read(byte) == 1 && byte != '\n') continue;
}

Dialogue::Dialogue() : output_(File::standard_output()) {}

bool Dialogue::check_listing(const std::string& name) {
  const int error = error_opening_for_reading(name);
  if (error == 0 || error == EISDIR) return true;  // a folder is read directly
  report_failure(name, error);
  return false;
}

std::optional<std::string> Dialogue::ask(std::string_view prompt, std::string_view which_file) {
  output_.write(prompt);
  // Line ends are skipped too, so blank lines before an answer do no harm.
  Read read;
  while ((read = read_byte()) == Read::byte && is_white_space(byte_)) continue;
  if (read != Read::byte) {
    report_read_failure(read, which_file);
    return std::nullopt;
  }
  std::optional<std::string> answer =
      byte_ == '"' ? read_quoted(which_file) : read_word(which_file);
  // Typing "" in quotes leads here. The answer is reset so that the rest of its line is dropped
  // like that of any other refused answer.
  if (answer && answer->empty()) {
    report_failure("empty name given for the " + std::string(which_file));
    answer.reset();
  }
  if (!answer) drop_rest_of_line();
  // Kept for finish, which names it when more follows.
  if (answer) last_answer_ = *answer;
  return answer;
}

bool Dialogue::finish() {
  // When the line has already ended, reading on would wait for another line.
  while (!line_ended_) {
    const Read read = read_byte();
    if (read == Read::error) {
      report_read_failure(read, "");
      return false;
    }
    if (read == Read::end || byte_ == '\n') return true;
    if (!is_white_space(byte_)) {
      // Typing my list.txt without quotes gives the answer "my"; the "l" is found here.
      report_failure(last_answer_,
                     "more follows on its line; put a name with spaces in double quotes");
      drop_rest_of_line();
      return false;
    }
  }
  return true;
}

std::optional<std::string> Dialogue::read_word(std::string_view which_file) {
  std::string word;
  Read read = Read::byte;
  // The first byte is already in byte_, so it is taken before another is read. A double quote
  // inside a word is an ordinary byte.
  do {
    if (!take_byte(byte_, word, which_file)) return std::nullopt;
  } while ((read = read_byte()) == Read::byte && !is_white_space(byte_));
  if (read == Read::error) {
    report_read_failure(read, which_file);
    return std::nullopt;
  }
  // The white space that ended the word is used up. In a CR LF it is the CR, so line_ended_ stays
  // false and finish reads the LF.
  line_ended_ = read == Read::end || byte_ == '\n';
  return input_.name_of(std::move(word));
}

std::optional<std::string> Dialogue::read_quoted(std::string_view which_file) {
  std::string name;
  Read read;
  // A CR is held until the next byte tells whether it is the CR of a CR LF,
  // which belongs to the line end, or the name's own.
  bool carriage_return_held = false;
  while ((read = read_byte()) == Read::byte && byte_ != '"' && byte_ != '\n') {
    // Another byte of the name followed, so the held CR was part of it.
    if (carriage_return_held && !take_byte('\r', name, which_file)) return std::nullopt;
    carriage_return_held = byte_ == '\r';
    if (!carriage_return_held && !take_byte(byte_, name, which_file)) return std::nullopt;
  }
  // A CR right before the closing quote is the name's own too; one before a line end is left out
  // of the name that the error message shows.
  if (carriage_return_held && read == Read::byte && byte_ == '"' &&
      !take_byte('\r', name, which_file)) {
    return std::nullopt;
  }
  if (read == Read::error) {
    report_read_failure(read, which_file);
    return std::nullopt;
  }
  if (read == Read::end || byte_ == '\n') {
    report_failure('"' + input_.name_of(name), "the closing double quote is missing");
    return std::nullopt;
  }
  // One byte past the quote is read to refuse input such as "a"b.
  read = read_byte();
  if (read == Read::error) {
    report_read_failure(read, which_file);
    return std::nullopt;
  }
  if (read == Read::byte && !is_white_space(byte_)) {
    report_failure('"' + input_.name_of(name) + '"', "a closing double quote must end the name");
    return std::nullopt;
  }
  line_ended_ = read == Read::end || byte_ == '\n';
  return input_.name_of(std::move(name));
}

bool Dialogue::take_byte(char byte, std::string& answer, std::string_view which_file) {
  std::string problem;
  if (byte == '\0') {
    problem = "the name of the " + std::string(which_file) + " holds a NUL byte";
  } else if (answer.size() == MAX_ANSWER_SIZE) {
    problem = "the name of the " + std::string(which_file) + " is longer than " +
              std::to_string(MAX_ANSWER_SIZE) + " bytes";
  } else {
    answer += byte;
    return true;
  }
  report_failure("standard input", problem);
  return false;
}

Dialogue::Read Dialogue::read_byte() {
  if (at_start_) {
    at_start_ = false;
    drop_byte_order_mark();
  }
  // Bytes held back while looking for the mark come first, in the order they were read.
  if (held_.empty()) return read_input_byte();
  byte_ = held_.front();
  held_.erase(0, 1);
  return last_read_ = Read::byte;
}

Dialogue::Read Dialogue::read_input_byte() {
  // The end is remembered, so a later call does not read again and wait at a console.
  if (input_ended_) return last_read_ = Read::end;
  const std::ptrdiff_t count = input_.read(byte_);
  input_ended_ = count == 0;
  last_read_ = count == 1 ? Read::byte : count == 0 ? Read::end : Read::error;
  return last_read_;
}

// Reads no further than the first byte that is not the mark's, which is held
// for the answer it begins.
void Dialogue::drop_byte_order_mark() {
  while (held_.size() < UTF8_BYTE_ORDER_MARK.size() && read_input_byte() == Read::byte) {
    held_ += byte_;
    // For EF BB 41 all three bytes are held and become part of the input, since only a whole mark
    // is dropped.
    if (byte_ != UTF8_BYTE_ORDER_MARK[held_.size() - 1]) return;
  }
  if (held_ == UTF8_BYTE_ORDER_MARK) held_.clear();
}

void Dialogue::drop_rest_of_line() {
  // After a line end or the end of the input there is no rest to drop, and dropping would take the
  // next line instead.
  if (last_read_ == Read::byte && byte_ != '\n') input_.drop_typed_line();
}

void Dialogue::report_read_failure(Read read, std::string_view which_file) {
  if (read == Read::error) {
    report_failure("standard input", input_.error());
  } else {
    report_failure("standard input ended", "no name given for the " + std::string(which_file));
  }
}
