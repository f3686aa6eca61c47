// The file and console layer: the few calls of the operating system that the
// program makes, behind one interface that is the same on POSIX and Windows
// (platform_posix.cc, platform_windows.cc).
#ifndef CDLISTPAGE_PLATFORM_H_
#define CDLISTPAGE_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// What tells one file from another, however its name is spelled: the device
/// and inode, or on Windows the volume and the file index.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t index;

  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
};

/// A file read or written in binary mode, closed when it goes out of scope.
/// Each operation that fails keeps its errno value in `error`.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  /// Standard input, output or error, which the program does not close.
  static File standard_input();
  static File standard_output();
  static File standard_error();

  /// Makes this file standard input or output; true.
  bool open_standard_input();
  bool open_standard_output();

  /// Opens `name` for reading; false when it cannot be opened. A folder is
  /// refused with the same error on every platform.
  bool open_for_reading(const std::string& name);

  /// Creates `name`, or cuts it to length 0; false when it cannot be opened.
  bool open_for_writing(const std::string& name);

  /// Reads up to `size` bytes; 0 at the end of the file, -1 on a read error.
  std::ptrdiff_t read(char* buffer, std::size_t size);

  /// Writes all of `bytes`; false when they could not all be written.
  bool write(std::string_view bytes);

  /// Closes the file; false when the system reports a failure.
  bool close();

  /// The identity of the open file; nullopt when the system does not tell it.
  std::optional<FileIdentity> identity() const;

  int error() const { return error_; }

 private:
  explicit File(int descriptor) { open_standard(descriptor); }
  bool open_standard(int descriptor);
  bool fail(int error);

  int descriptor_ = -1;
  bool owned_ = true;
  int error_ = 0;
};

/// The identity of the file that `name` leads to, found without opening it for
/// reading or writing; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& name);

/// Makes standard input, output and error ready for the run: each one that is
/// closed is opened on the null device, so that no file the program opens
/// takes its place, and all three carry bytes unchanged.
void prepare_standard_files();

/// The text that the system gives for an errno value.
std::string error_text(int error);

#endif  // CDLISTPAGE_PLATFORM_H_
