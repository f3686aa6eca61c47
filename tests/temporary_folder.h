// The folder that the program takes for its temporary files, set for a test.
#ifndef CDLISTPAGE_TESTS_TEMPORARY_FOLDER_H_
#define CDLISTPAGE_TESTS_TEMPORARY_FOLDER_H_

#include <cstdlib>
#include <string>

/// Sets the folder that the program takes for its temporary files while it is
/// in scope: TMPDIR, on Windows TMP.
class TemporaryFolderSet {
 public:
  explicit TemporaryFolderSet(const std::string& folder) { set(folder); }
  ~TemporaryFolderSet() { set(""); }

 private:
  static void set(const std::string& folder) {
#ifdef _WIN32
    _putenv(("TMP=" + folder).c_str());
#else
    if (folder.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", folder.c_str(), 1);
    }
#endif
  }
};

#endif  // CDLISTPAGE_TESTS_TEMPORARY_FOLDER_H_
