// A folder of the running test's own, for the files it makes.
#ifndef CDLISTPAGE_TESTS_SCRATCH_FOLDER_H_
#define CDLISTPAGE_TESTS_SCRATCH_FOLDER_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

/// The path of a folder for the running test in the system's temporary
/// folder: `prefix`, the test's name and a random number, so that test
/// programs that run at once (several builds, ctest -j) never share one.
inline std::filesystem::path scratch_folder_path(const std::string& prefix) {
  return std::filesystem::temp_directory_path() /
         (prefix + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
          std::to_string(std::random_device{}()));
}

#endif  // CDLISTPAGE_TESTS_SCRATCH_FOLDER_H_
