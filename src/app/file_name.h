// The name of a file of the run, as its error lines give it.
#ifndef CDLISTPAGE_APP_FILE_NAME_H_
#define CDLISTPAGE_APP_FILE_NAME_H_

#include <string>

/// A file of the run: one that the user named, or standard input or output,
/// which error lines name as such.
struct FileName {
  std::string name;
  bool is_standard_stream = false;
};

#endif  // CDLISTPAGE_APP_FILE_NAME_H_
