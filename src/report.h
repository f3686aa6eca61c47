// Error lines on standard error.
#ifndef CDLISTPAGE_REPORT_H_
#define CDLISTPAGE_REPORT_H_

#include <string_view>

/// Writes "cdlistpage: SUBJECT: REASON" as one line on standard error, in one
/// write; yields the exit status of a failed run, 1.
int report_failure(std::string_view subject, std::string_view reason);

/// Reports a failure by its errno value.
int report_failure(std::string_view subject, int error);

#endif  // CDLISTPAGE_REPORT_H_
