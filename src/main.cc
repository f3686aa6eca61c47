// cdlistpage: asks for a saved CD listing and a page name, and writes an HTML
// page with one line for every file or folder that the listing names.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "index_page.h"
#include "listing_scanner.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

constexpr std::string_view LISTING_PROMPT = "Please enter the name of the input file: ";
constexpr std::string_view PAGE_PROMPT = "Please enter the name of the output file: ";

/// What tells one file from another, however its name is spelled: the device
/// and inode, or on Windows the volume and the file index.
struct FileIdentity {
  std::uint64_t volume;
  std::uint64_t index;

  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
};

/// A file opened in binary mode, closed when it goes out of scope. Each
/// operation that fails keeps the errno value in `error`.
class File {
 public:
  /// Opens `name` with the fopen `mode`; false when it cannot be opened. A
  /// folder is refused with the same error on every platform.
  bool open(const std::string& name, const char* mode) {
    struct stat status;
    if (stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return fail(EISDIR);
    file_.reset(std::fopen(name.c_str(), mode));
    return file_ ? true : fail(errno);
  }

  /// The identity of the open file; nullopt when the system does not tell it.
  std::optional<FileIdentity> identity() const {
#ifdef _WIN32
    BY_HANDLE_FILE_INFORMATION info;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_.get())));
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
#else
    struct stat status;
    if (fstat(fileno(file_.get()), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
#endif
  }

  /// Reads up to `size` bytes; 0 at the end of the file, -1 on a read error.
  std::ptrdiff_t read(char* buffer, std::size_t size) {
    const std::size_t count = std::fread(buffer, 1, size, file_.get());
    if (!std::ferror(file_.get())) return static_cast<std::ptrdiff_t>(count);
    fail(errno);
    return -1;
  }

  bool write(std::string_view block) {
    return std::fwrite(block.data(), 1, block.size(), file_.get()) == block.size() || fail(errno);
  }

  /// Closes the file, writing out what the C library still buffers.
  bool close() {
    return std::fclose(file_.release()) == 0 || fail(errno);
  }

  int error() const {
    return error_;
  }

 private:
  bool fail(int error) {
    error_ = error;
    return false;
  }

  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  int error_ = 0;
};

/// Shows `prompt` and reads one white-space-delimited word from standard
/// input; nullopt when standard input ends first.
std::optional<std::string> ask(std::string_view prompt) {
  std::cout << prompt << std::flush;
  std::string word;
  if (std::cin >> word) return word;
  return std::nullopt;
}

/// True when `page_name` leads to the open listing file, however it is
/// spelled: through another case, a link or another path. A page that cannot
/// be opened for reading is not the listing, which could be.
bool is_listing_file(const File& listing_file, const std::string& page_name) {
  File page_file;
  if (!page_file.open(page_name, "rb")) return false;
  const std::optional<FileIdentity> listing = listing_file.identity();
  return listing && listing == page_file.identity();
}

/// Reports a failure as one line on standard error; yields the exit status.
int fail(std::string_view subject, std::string_view reason) {
  std::cerr << "cdlistpage: " << subject << ": " << reason << '\n';
  return EXIT_FAILURE;
}

int fail(std::string_view file_name, int error) {
  return fail(file_name, std::strerror(error));
}

int fail_no_answer(const std::string& which_file) {
  return fail("standard input ended", "no name given for the " + which_file);
}

}  // namespace

int main() {
#ifdef _WIN32
  // Error lines end in a bare LF, as on every other platform.
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  const std::optional<std::string> listing_name = ask(LISTING_PROMPT);
  if (!listing_name) return fail_no_answer("input file");
  const std::optional<std::string> page_name = ask(PAGE_PROMPT);
  if (!page_name) return fail_no_answer("output file");

  File listing_file;
  if (!listing_file.open(*listing_name, "rb")) return fail(*listing_name, listing_file.error());
  if (is_listing_file(listing_file, *page_name)) {
    return fail(*page_name, "is the input file itself");
  }
  File page_file;
  if (!page_file.open(*page_name, "wb")) return fail(*page_name, page_file.error());

  ListingReader listing(
      [&](char* buffer, std::size_t size) { return listing_file.read(buffer, size); });
  PageStream page([&](std::string_view block) { return page_file.write(block); });
  write_page_header(page);
  // Each name goes from the listing to the page in pieces; a failed page write
  // stops the run at once.
  while (!page.failed() && scan_for_entry(listing) == ScanResult::time_token) {
    EntryLine entry(page);
    std::optional<std::string_view> piece;
    while (!page.failed() && (piece = listing.read_name_piece())) entry.write(*piece);
  }
  if (listing.failed()) {
    page.flush();  // keeps the entries read so far; the page has no footer
    return fail(*listing_name, listing_file.error());
  }
  write_page_footer(page);

  listing_file.close();
  if (!page.flush() || !page_file.close()) return fail(*page_name, page_file.error());
  return EXIT_SUCCESS;
}
