/*
 * Builds each message whole, writes it to standard error and yields an exit status; an errno value
 * is turned into text first.
 */
#include "report.h"

#include <cstdlib>
#include <string>

#include "platform.h"

int report_failure(std::string_view subject, std::string_view reason) {
  std::string line = "cdlistpage: ";
  line.append(subject).append(": ").append(reason).append("\n");
  File::standard_error().write(line);
  return EXIT_FAILURE;
}

int report_failure(std::string_view subject, int error) {
  return report_failure(subject, error_text(error));
}

int report_usage_error(std::string_view problem) {
  std::string lines = "cdlistpage: ";
  lines.append(problem).append("\nTry 'cdlistpage --help'.\n");
  File::standard_error().write(lines);
  // Differs from EXIT_FAILURE, which is 1, so a script can tell misuse from a failed run.
  return 2;
}
