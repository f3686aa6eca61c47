// Error lines on standard error.
#ifndef CDLISTPAGE_REPORT_H_
#define CDLISTPAGE_REPORT_H_

#include <string_view>

/// Writes "cdlistpage: SUBJECT: REASON" as one line on standard error, in one
/// write; yields the exit status of a failed run, 1.
int report_failure(std::string_view subject, std::string_view reason);

/// Reports a failure by its errno value.
int report_failure(std::string_view subject, int error);

/// Writes "cdlistpage: PROBLEM" and a pointer to --help on standard error, in
/// one write; yields the exit status of a usage error, 2.
int report_usage_error(std::string_view problem);

/// Writes "cdlistpage: SUBJECT: WARNING" as one line on standard error; the
/// run goes on.
void report_warning(std::string_view subject, std::string_view warning);

#endif  // CDLISTPAGE_REPORT_H_
