/*
 * Builds the program's error lines and yields the exit status with them, so that a caller can
 * report and return in one statement. The failure and warning functions lead to write_line, which
 * escapes the variable parts through escape_controls and adds the ending as it is.
 */
#include "app/report.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/platform.h"

namespace {

/// Writes "cdlistpage: " and `parts`, each escaped, then `end`.
void write_line(std::initializer_list<std::string_view> parts, std::string_view end = "\n") {
  std::string line = "cdlistpage: ";
  for (std::string_view part : parts) line += escape_controls(part);
  line += end;
  write_error_line(line);
}

// Goes from the highest digit down: 0x1b with two digits gives 1 at shift 4, then b at shift 0.
void append_hex(std::string& text, unsigned value, int digits) {
  constexpr char HEX[] = "0123456789abcdef";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += HEX[(value >> shift) & 0xF];
}

}  // namespace

int report_failure(std::string_view subject, std::string_view reason) {
  report_warning(subject, reason);
  return EXIT_FAILURE;
}

void report_warning(std::string_view subject, std::string_view warning) {
  write_line({subject, ": ", warning});
}

int report_failure(std::string_view subject, int error) {
  // The run still counts as failed; only the line is left out.
  if (error == EPIPE) return EXIT_FAILURE;
  return report_failure(subject, error_text(error));
}

int report_failure(std::string_view problem) {
  write_line({problem});
  return EXIT_FAILURE;
}

int report_usage_error(std::string_view problem) {
  // The hint goes in as the ending because its line breaks would be escaped in a part.
  write_line({problem}, "\nTry 'cdlistpage --help'.\n");
  return 2;
}

int write_answer(std::string_view text) {
  File output = File::standard_output();
  if (output.write(text)) return EXIT_SUCCESS;
  return report_failure("write error", output.error());
}

std::string escape_controls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, as a plain char may be negative from 0x80 up and would then pass the test for
    // bytes below 0x20.
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == '\n') {
      escaped += "\\n";
    } else if (byte == '\t') {
      escaped += "\\t";
    } else if (byte == '\r') {
      escaped += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      escaped += "\\x";
      append_hex(escaped, byte, 2);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      escaped += "\\u00";
      append_hex(escaped, next, 2);
      ++i;
    } else {
      escaped += static_cast<char>(byte);
    }
  }
  return escaped;
}
