// The file and console layer: the few calls of the operating system that the
// program makes, behind one interface that is the same on POSIX and Windows.
// What differs is in platform_posix.cc and platform_windows.cc, the rest in
// platform.cc.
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

  /// Opens `name` for writing in place: creates it, or cuts it to length 0;
  /// false when it cannot be opened. A folder is refused.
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
  friend class PageFile;

  explicit File(int descriptor) { open_standard(descriptor); }
  bool open_standard(int descriptor);
  /// Takes charge of an open descriptor, which it closes.
  void adopt(int descriptor);
  bool fail(int error);

  int descriptor_ = -1;
  bool owned_ = true;
  int error_ = 0;
};

/// The page while it is written. A page that is a regular file, or that does
/// not exist yet, is written to a new temporary file in its own folder, named
/// `.PAGE.XXXXXX`, which takes the page's place only once it is complete:
/// until then the old page is untouched. It gets the old page's permission
/// bits, or those of a new file. Any other page (standard output, a FIFO, a
/// terminal, a device) is written in place.
///
/// A temporary file that has not taken the page's place is removed when the
/// PageFile goes out of scope, and when an interrupt ends the program: SIGINT,
/// SIGTERM or SIGHUP, or a console Ctrl-C or close on Windows.
class PageFile {
 public:
  PageFile() = default;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile();

  /// Makes standard output the page; true.
  bool open_standard_output();

  /// Opens the page `name`; false when it cannot be opened. A symbolic link
  /// stays: the file it leads to is the one replaced.
  bool open(const std::string& name);

  /// Writes all of `bytes`; false when they could not all be written.
  bool write(std::string_view bytes) { return file_.write(bytes) || fail(file_.error()); }

  /// Closes the file and puts a temporary file in the page's place; false
  /// when that failed, once the temporary file is removed.
  bool commit();

  int error() const { return error_; }

 private:
  bool open_temporary(const std::string& page);
  /// Puts the temporary file in the page's place; false, with the error
  /// kept, when that failed.
  bool rename_temporary();
  void remove_temporary();
  /// Makes the interrupts remove the temporary file `name` before they end
  /// the program; null for none.
  static void remove_on_interrupt(const char* name);
  void discard();
  bool fail(int error);

  File file_;
  std::string temporary_;  // the temporary file, or empty when the page is written in place
  std::string page_;       // the file that the temporary file replaces
  int error_ = 0;
};

/// The identity of the file that `name` leads to, found without opening it for
/// reading or writing; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& name);

/// Makes standard input, output and error ready for the run: each one that is
/// closed is opened on the null device, so that no file the program opens
/// takes its place, and all three carry bytes unchanged.
void prepare_standard_files();

/// A command-line argument as UTF-8 text. Windows gives a program with a
/// narrow main its arguments in the ANSI code page; elsewhere they are taken
/// to be UTF-8 as they are.
std::string argument_text(const std::string& argument);

/// The text that the system gives for an errno value.
std::string error_text(int error);

#endif  // CDLISTPAGE_PLATFORM_H_
