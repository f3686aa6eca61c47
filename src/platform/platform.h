// The file and console layer: the few calls of the operating system that the
// program makes, behind one interface that is the same on POSIX and Windows.
// What differs is in platform_posix.cc and platform_windows.cc, the rest in
// platform.cc.
//
// File names are byte strings: on POSIX the bytes the system takes, on
// Windows UTF-8, which this layer turns into the system's UTF-16 and back.
#ifndef CDLISTPAGE_PLATFORM_H_
#define CDLISTPAGE_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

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

  /// Makes this file standard input or output; false, with EBADF, when it
  /// was closed when the program started (prepare_standard_files).
  bool open_standard_input();
  bool open_standard_output();

  /// Opens `name` for reading; false when it cannot be opened. A folder is
  /// refused with the same error on every platform.
  bool open_for_reading(const std::string& name);

  /// Opens the existing file `name` for writing in place, cut to length 0
  /// when it is a regular file; false when it cannot be opened.
  bool open_in_place(const std::string& name);

  /// Reads up to `size` bytes; 0 at the end of the file, -1 on a read error.
  std::ptrdiff_t read(char* buffer, std::size_t size);

  /// Reads up to `size` bytes of a file on a disk from `offset`, without
  /// moving where it is read next (pread; ReadFile at an offset on Windows):
  /// on several threads at once. 0 at the end of the file, -1 on a read
  /// error, whose errno value goes to `error`.
  std::ptrdiff_t read_at(char* buffer, std::size_t size, std::uint64_t offset, int& error) const;

  /// Where a file on a disk is read next; nullopt for any other file.
  std::optional<std::uint64_t> read_position() const;

  /// Makes a file on a disk be read next from `offset` (read_at moves where
  /// it is read next on Windows); false when the system refuses.
  bool seek_to(std::uint64_t offset);

  /// Writes all of `bytes`; false when they could not all be written.
  bool write(std::string_view bytes);
  /// Writes all of the `count` blocks at `blocks`, in order, in as few
  /// calls of the system as it can; false when they could not all be written.
  bool write(const std::string_view* blocks, std::size_t count);

  /// Closes the file; false when the system reports a failure.
  bool close();

  /// The identity of the open file; nullopt when the system does not tell it.
  std::optional<FileIdentity> identity() const;

  /// True for a file on a disk, whose reads never wait for ever.
  bool is_disk_file() const;
  /// The size of a file on a disk, as it is now; 0 for any other file.
  std::uint64_t disk_size() const;
  /// The time of the file's last change, in local time; nullopt where the
  /// system tells none.
  std::optional<LocalTime> modified() const;

  int error() const { return error_; }

 private:
  friend class PageFile;
  friend class TemporaryFile;

  enum class Access { read, write };

  explicit File(int descriptor) { open_standard(descriptor); }
  bool open_standard(int descriptor);
  /// False when the open file refuses `access`, as the null device that
  /// stands for a closed standard stream does.
  bool allows(Access access) const;
  /// Takes charge of an open descriptor, which it closes.
  void adopt(int descriptor);
  bool fail(int error);

  int descriptor_ = -1;
  bool owned_ = true;
  int error_ = 0;
};

/// A file of the run's own in the system's temporary folder (TMPDIR, else
/// /tmp; on Windows the folder GetTempPath names), open for reading and
/// writing, that no name leads to and that is gone once it is closed, or the
/// program ends however it ends: unlinked as soon as it is made on POSIX,
/// deleted on close on Windows.
class TemporaryFile {
 public:
  /// Makes the file; false when it cannot be made.
  bool open();

  /// The open file, written in turn and read by positioned reads.
  File& file() { return file_; }
  const File& file() const { return file_; }

  /// Its name when it was made, or the one it was to have: for an error line.
  const std::string& name() const { return name_; }

 private:
  File file_;
  std::string name_;
};

/// The page while it is written. A page that is a regular file, or that does
/// not exist yet, is written to a new temporary file in its own folder, named
/// `.PAGE.XXXXXX`, which takes the page's place only once it is complete:
/// until then the old page is untouched. On POSIX it gets the old page's
/// permission bits, or those of a new file; on Windows its attributes. Any
/// other page (standard output, a FIFO, a terminal, a device) is written in
/// place, and so is a page that is the program's own standard output however
/// it is named (/dev/stdout), and an existing page whose folder allows no new
/// file or no rename: a failed run there loses the old page.
///
/// A temporary file that has not taken the page's place is removed when the
/// PageFile goes out of scope, and when a signal ends the program (any whose
/// default is to end it and that can be caught), or a console Ctrl-C or close
/// on Windows.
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
  bool write(std::string_view bytes) { return write(&bytes, 1); }
  /// Writes all of the `count` blocks at `blocks`, in order.
  bool write(const std::string_view* blocks, std::size_t count);

  /// Closes the file and puts a temporary file in the page's place; false
  /// when that failed, once the temporary file is removed.
  bool commit();

  /// The identity of the file being written: the temporary file, or the page
  /// itself when it is written in place; nullopt when the system tells none.
  std::optional<FileIdentity> identity() const { return file_.identity(); }

  /// True when the page goes to a temporary file, which is a file on a disk.
  bool is_written_aside() const { return !temporary_.empty(); }

  int error() const { return error_; }

 private:
  /// Opens a new temporary file beside `page`, named `.PAGE.XXXXXX`; false,
  /// with the error kept, when it cannot be made.
  bool open_temporary(const std::string& page);
  /// Makes the new file named `name` and six random characters, open for
  /// writing, as the temporary file, which an interrupt removes; false, with
  /// the error kept, when it cannot be made.
  bool create_temporary(std::string name);
  /// Puts the temporary file in the page's place; false, with the error
  /// kept, when that failed.
  bool rename_temporary();
  /// Where the rename was refused, copies the temporary file into the page
  /// in place; false, with the error kept, when that failed too.
  bool copy_temporary_in_place();
  /// Opens the temporary file into `aside` for its copy, a handle that an
  /// interrupt closes before it removes the file; false where it cannot.
  bool open_temporary_to_copy(File& aside);
  /// True when `name` leads to the file that is standard output.
  static bool is_standard_output(const std::string& name);
  void remove_temporary();
  /// Makes the interrupts remove the temporary file `name` before they end
  /// the program; null for none.
  static void remove_on_interrupt(const char* name);
  void discard();
  bool fail(int error);
  /// Where the system lets a file's room be set aside ahead of its writes,
  /// sets aside `size` bytes of the temporary file from `from` on, its size
  /// unchanged: its blocks are then found at once as the page is written,
  /// not one by one. False where it cannot.
  bool set_aside(std::uint64_t from, std::uint64_t size);
  /// Gives back the room set aside beyond the page's end.
  void give_back_room();

  File file_;
  std::string temporary_;  // the temporary file, or empty when the page is written in place
  std::string page_;       // the file that the temporary file replaces
  int error_ = 0;
  std::uint64_t written_ = 0;    // the bytes written to the file
  std::uint64_t set_aside_ = 0;  // the room set aside, from the file's start
  bool sets_aside_ = true;       // the system lets room be set aside
};

/// Standard input as the dialogue reads it: one byte per read, so that
/// nothing after an answer is consumed. From a Windows console it yields the
/// characters typed, in UTF-8, and a Ctrl-Z ends it.
class AnswerInput {
 public:
  AnswerInput();

  /// Reads one byte; 1, 0 at the end of standard input, -1 on a read error.
  std::ptrdiff_t read(char& byte);

  /// The name that the bytes of one answer spell. On Windows, bytes from a
  /// pipe or a file that are not UTF-8 are in the console's code page.
  std::string name_of(std::string answer) const;

  /// On a console, reads and drops the rest of the line being typed, so that
  /// a refused line never reaches the shell once the program has ended.
  /// Elsewhere nothing more is read.
  void drop_typed_line();

  int error() const { return error_; }

 private:
  File file_;
  bool console_ = false;
  std::string typed_;  // console text read but not yet taken
  std::size_t next_ = 0;
  bool ended_ = false;          // a Ctrl-Z was typed
  wchar_t high_surrogate_ = 0;  // the first half of a character still to come whole
  int error_ = 0;
};

/// The arguments after the program's name; on Windows those of the system's
/// UTF-16 command line.
std::vector<std::string> command_line_arguments(int argc, char* argv[]);

/// The files that the listing name `name` stands for. On Windows, whose
/// shell hands a wildcard to the program as it was typed, a name whose last
/// component holds '*' or '?' and that names no file as it is stands for the
/// files that match it, hidden and system files and folders left out, sorted
/// by name as dir sorts them (case aside), each with the folder part as typed;
/// none when nothing matches. Any other name, and every name elsewhere, stands
/// for itself.
std::vector<std::string> files_named_by(const std::string& name);

/// Writes one error line to standard error in one write; on a Windows console
/// as the characters it holds.
void write_error_line(std::string_view line);

/// The errno value with which opening `name` for reading would fail, found
/// without opening it (which may wait, for a FIFO); 0 when it seems to open.
int error_opening_for_reading(const std::string& name);

/// True when `name` leads to a file on a disk, found without opening it.
bool is_disk_file(const std::string& name);

/// The identity of the file that `name` leads to, found without opening it for
/// reading or writing; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& name);

/// Makes standard input, output and error ready for the run: each one that is
/// closed is opened on the null device, so that no file the program opens
/// takes its place, in the one direction it is not used in, so that using it
/// fails with EBADF; and all three carry bytes unchanged. A write past the
/// file size limit is made to fail as a write to a full disk does, rather
/// than end the program. On Windows, a console event (Ctrl-C, Ctrl-Break, the
/// window closed) ends the program with STATUS_CONTROL_C_EXIT, once a
/// temporary page is removed.
void prepare_standard_files();

/// True when the program's console window is its own, and closes as the
/// program ends: on Windows, one that it was started in from Explorer (a
/// double-click, or files dropped onto it), with standard input and output on
/// it. Elsewhere false.
bool console_window_is_own();

/// How many processors the program may run on (those its affinity allows, as
/// `taskset` sets it); at least 1.
std::size_t usable_processors();

/// The full path of `name`, made from the current folder; `name` itself
/// where the system makes none.
std::string full_path(const std::string& name);

/// The part of `path` up to and including its last separator ('/'; on
/// Windows also a backslash and a drive's ':'); "" for none.
std::string folder_of(const std::string& path);

/// True when standard error is a terminal, or on Windows a console.
bool standard_error_is_terminal();

/// The text that the system gives for an errno value.
std::string error_text(int error);

#endif  // CDLISTPAGE_PLATFORM_H_
