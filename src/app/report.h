// Error lines on standard error.
#ifndef CDLISTPAGE_REPORT_H_
#define CDLISTPAGE_REPORT_H_

#include <string>
#include <string_view>

/// Writes "cdlistpage: SUBJECT: REASON" as one line on standard error, in one
/// write; yields the exit status of a failed run, 1.
int report_failure(std::string_view subject, std::string_view reason);

/// Reports a failure by its errno value. A broken pipe is not reported: the
/// reader stopped reading, as `head` does, and the run ends quietly.
int report_failure(std::string_view subject, int error);

/// Writes "cdlistpage: PROBLEM" as one line on standard error; yields 1.
int report_failure(std::string_view problem);

/// Writes "cdlistpage: PROBLEM" and a pointer to --help on standard error, in
/// one write; yields the exit status of a usage error, 2.
int report_usage_error(std::string_view problem);

/// Writes "cdlistpage: SUBJECT: WARNING" as one line on standard error; the
/// run goes on.
void report_warning(std::string_view subject, std::string_view warning);

/// Writes `text` on standard output; yields 0, or 1 once a failed write is
/// reported as "cdlistpage: write error: REASON".
int write_answer(std::string_view text);

/// `text` with its control characters shown as escapes (\n, \t, \x1b, and
/// \u009b for those of UTF-8's second range), so that it stays on one line and
/// cannot drive a terminal.
std::string escape_controls(std::string_view text);

#endif  // CDLISTPAGE_REPORT_H_
