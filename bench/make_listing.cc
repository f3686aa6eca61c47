// Writes a synthetic CD listing in the layout of a saved `dir /s`: a volume
// heading, then folders of MP3 files with short names, sizes, dates, times and
// long names of 10 to 100 characters, and "Total files listed:" at the end.
// The same seed and size give the same bytes. With --utf16 the same text is
// written as Windows PowerShell 5.1 saves it: UTF-16 little-endian after a
// byte-order mark, twice the bytes.
//
// usage: make_listing OUTPUT_FILE SIZE_IN_MIB [SEED] [--utf16]
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

const char* const WORDS[] = {"Midnight", "Rain",   "Blue",     "Notes", "Sunrise", "Live",
                             "Home",     "Long",   "Way",      "River", "Summer",  "Night",
                             "Dance",    "Remix",  "Acoustic", "Of",    "The",     "&",
                             "Cafe",     "(Edit)", "Version",  "Heart", "Road",    "Train"};

class ListingWriter {
 public:
  ListingWriter(std::FILE* file, unsigned seed, bool utf16)
      : file_(file), random_(seed), utf16_(utf16) {
    if (utf16_) std::fputs("\xFF\xFE", file_);
  }

  void heading() { line("\r\n Volume in drive D is MP3_CD\r\n Volume Serial Number is 3F21-0A1C"); }

  void folder(std::size_t number, std::size_t files) {
    line("\r\n Directory of D:\\MUSIC\\FOLDE~" + std::to_string(number) + "\r\n");
    line(".              <DIR>        07-04-99  8:12p .");
    line("..             <DIR>        07-04-99  8:12p ..");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < files; ++i) bytes += file_line();
    line("        " + std::to_string(files) + " file(s)     " + grouped(bytes) + " bytes");
  }

  void end() {
    line("\r\n     Total files listed:");
    line("    123456 file(s) 987,654,321,000 bytes");
    line("         0 dir(s)               0 bytes free");
  }

  std::size_t written() const { return written_; }

 private:
  void line(const std::string& text) {
    put(text + "\r\n");
    written_ += text.size() + 2;
  }

  /// Writes ASCII `text`, in UTF-16 little-endian where asked.
  void put(const std::string& text) {
    if (!utf16_) {
      std::fputs(text.c_str(), file_);
      return;
    }
    std::string units(2 * text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) units[2 * i] = text[i];
    std::fwrite(units.data(), 1, units.size(), file_);
  }

  std::size_t pick(std::size_t below) { return random_() % below; }

  /// `count` with its thousands grouped by commas.
  static std::string grouped(std::size_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
  }

  /// Writes one file's line; yields its size.
  std::size_t file_line() {
    const std::string name = long_name(10 + pick(87)) + ".mp3";
    const std::size_t size = 100000 + pick(9000000);
    char head[80];
    std::snprintf(head, sizeof head, "%-8.8s MP3 %7zu,%03zu,%03zu  %02zu-%02zu-99 %2zu:%02zu%c ",
                  short_name(name).c_str(), size / 1000000, size / 1000 % 1000, size % 1000,
                  1 + pick(12), 1 + pick(28), 1 + pick(12), pick(60), pick(2) ? 'p' : 'a');
    line(head + name);
    return size;
  }

  /// The 8.3 name that goes with a long name: its first letters in capitals and ~1.
  static std::string short_name(const std::string& name) {
    std::string letters;
    for (char c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) && letters.size() < 6) {
        letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    return letters + "~1";
  }

  /// Words up to `length` characters, padded with digits to exactly that many.
  std::string long_name(std::size_t length) {
    std::string name;
    while (name.size() < length) {
      if (!name.empty()) name += ' ';
      name += WORDS[pick(sizeof WORDS / sizeof *WORDS)];
    }
    name.resize(length);
    return name;
  }

  std::FILE* file_;
  std::mt19937_64 random_;
  bool utf16_;
  std::size_t written_ = 0;  // text characters
};

}  // namespace

int main(int argc, char** argv) {
  const bool utf16 = argc > 3 && std::strcmp(argv[argc - 1], "--utf16") == 0;
  if (utf16) --argc;
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_listing OUTPUT_FILE SIZE_IN_MIB [SEED] [--utf16]\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t size = std::strtoull(argv[2], nullptr, 10) << 20;
  ListingWriter listing(file, argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1999, utf16);
  listing.heading();
  for (std::size_t folder = 1; listing.written() < size; ++folder) listing.folder(folder, 12);
  listing.end();
  return std::fclose(file) == 0 ? 0 : 1;
}
