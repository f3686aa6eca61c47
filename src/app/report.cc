#include "app/report.h"

#include <cstdlib>
#include <string>

#include "platform/platform.h"

int report_failure(std::string_view subject, std::string_view reason) {
  report_warning(subject, reason);
  return EXIT_FAILURE;
}

void report_warning(std::string_view subject, std::string_view warning) {
  std::string line = "cdlistpage: ";
  line.append(subject).append(": ").append(warning).append("\n");
  write_error_line(line);
}

int report_failure(std::string_view subject, int error) {
  return report_failure(subject, error_text(error));
}

int report_usage_error(std::string_view problem) {
  std::string lines = "cdlistpage: ";
  lines.append(problem).append("\nTry 'cdlistpage --help'.\n");
  write_error_line(lines);
  return 2;
}
