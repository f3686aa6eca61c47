// Writes a synthetic CD listing. The default kind is the layout of a saved
// `dir /s` of Windows 95/98: a volume heading, then folders of MP3 files with
// short names, sizes, dates, times and long names of 10 to 100 characters,
// and "Total files listed:" at the end. The other kinds all list one tree of
// artists, albums and songs, made from the seed and the size: `dir /s` of
// Windows XP and later (`xp`), `dir /s /b` (`bare`: a full path a line),
// `tree /f` (`tree`, its branches in code page 437) and `ls -lR` (`ls`).
// The same seed and size give the same bytes. With --utf16 the same text is
// written as Windows PowerShell 5.1 saves it: UTF-16 little-endian after a
// byte-order mark, twice the bytes.
//
// usage: make_listing OUTPUT_FILE SIZE_IN_MIB [SEED] [--utf16] [--kind=98|xp|bare|tree|ls]
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const WORDS[] = {"Midnight", "Rain",   "Blue",     "Notes", "Sunrise", "Live",
                             "Home",     "Long",   "Way",      "River", "Summer",  "Night",
                             "Dance",    "Remix",  "Acoustic", "Of",    "The",     "&",
                             "Cafe",     "(Edit)", "Version",  "Heart", "Road",    "Train"};

const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/// `count` with its thousands grouped by commas.
std::string grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

/// Where the listing's text goes: ASCII or 8-bit lines, in UTF-16 where asked.
class ListingOutput {
 public:
  ListingOutput(std::FILE* file, bool utf16) : file_(file), utf16_(utf16) {
    if (utf16_) std::fputs("\xFF\xFE", file_);
  }

  /// Writes `text` and a line end: CR LF, or LF for a listing of Linux.
  void line(const std::string& text, const char* end = "\r\n") {
    put(text + end);
    written_ += text.size() + std::strlen(end);
  }

  /// The text characters written so far.
  std::size_t written() const { return written_; }

 private:
  void put(const std::string& text) {
    if (!utf16_) {
      std::fputs(text.c_str(), file_);
      return;
    }
    std::string units(2 * text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) units[2 * i] = text[i];
    std::fwrite(units.data(), 1, units.size(), file_);
  }

  std::FILE* file_;
  bool utf16_;
  std::size_t written_ = 0;
};

/// Words up to `length` characters, padded to exactly that many.
std::string long_name(std::mt19937_64& random, std::size_t length) {
  std::string name;
  while (name.size() < length) {
    if (!name.empty()) name += ' ';
    name += WORDS[random() % (sizeof WORDS / sizeof *WORDS)];
  }
  name.resize(length);
  return name;
}

/// The Windows 95/98 listing: folders of twelve files each, until the size.
class Windows98Listing {
 public:
  Windows98Listing(ListingOutput& out, unsigned seed) : out_(out), random_(seed) {}

  void write(std::size_t size) {
    out_.line("\r\n Volume in drive D is MP3_CD\r\n Volume Serial Number is 3F21-0A1C");
    for (std::size_t folder = 1; out_.written() < size; ++folder) write_folder(folder, 12);
    out_.line("\r\n     Total files listed:");
    out_.line("    123456 file(s) 987,654,321,000 bytes");
    out_.line("         0 dir(s)               0 bytes free");
  }

 private:
  void write_folder(std::size_t number, std::size_t files) {
    out_.line("\r\n Directory of D:\\MUSIC\\FOLDE~" + std::to_string(number) + "\r\n");
    out_.line(".              <DIR>        07-04-99  8:12p .");
    out_.line("..             <DIR>        07-04-99  8:12p ..");
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < files; ++i) bytes += file_line();
    out_.line("        " + std::to_string(files) + " file(s)     " + grouped(bytes) + " bytes");
  }

  std::size_t pick(std::size_t below) { return random_() % below; }

  /// Writes one file's line; yields its size.
  std::size_t file_line() {
    const std::string name = long_name(random_, 10 + pick(87)) + ".mp3";
    const std::size_t size = 100000 + pick(9000000);
    char head[80];
    std::snprintf(head, sizeof head, "%-8.8s MP3 %7zu,%03zu,%03zu  %02zu-%02zu-99 %2zu:%02zu%c ",
                  short_name(name).c_str(), size / 1000000, size / 1000 % 1000, size % 1000,
                  1 + pick(12), 1 + pick(28), 1 + pick(12), pick(60), pick(2) ? 'p' : 'a');
    out_.line(head + name);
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

  ListingOutput& out_;
  std::mt19937_64 random_;
};

/// A time of an entry of the tree.
struct Stamp {
  unsigned year, month, day, hour, minute;
};

/// A file or a folder of the tree.
struct Node {
  std::string name;
  std::size_t size = 0;
  Stamp stamp{};
  std::vector<Node> children;  // a folder's entries; none for a file
  bool is_folder = false;
};

/// The tree of the kinds other than Windows 98: artists of twenty albums of
/// twelve songs, as many artists as make about `size` bytes of `dir /s` of XP.
class MusicTree {
 public:
  MusicTree(unsigned seed, std::size_t size) : random_(seed) {
    constexpr std::size_t ALBUMS = 20, SONGS = 12;
    constexpr std::size_t XP_BYTES_PER_ARTIST = ALBUMS * (SONGS * 95 + 260) + 300;
    const std::size_t artists = size / XP_BYTES_PER_ARTIST + 1;
    root_.is_folder = true;
    root_.stamp = stamp();
    for (std::size_t artist = 1; artist <= artists; ++artist) {
      Node& artist_folder =
          add_folder(root_, "Artist " + std::to_string(artist) + " - " + words(6 + pick(20)));
      for (std::size_t album = 1; album <= ALBUMS; ++album) {
        Node& album_folder = add_folder(
            artist_folder, "Album " + std::to_string(album) + " (" + words(4 + pick(30)) + ")");
        for (std::size_t song = 1; song <= SONGS; ++song) {
          Node file;
          char number[8];
          std::snprintf(number, sizeof number, "%02zu - ", song);
          file.name = number + words(8 + pick(60)) + ".mp3";
          file.size = 100000 + pick(9000000);
          file.stamp = stamp();
          album_folder.children.push_back(std::move(file));
        }
      }
    }
  }

  const Node& root() const { return root_; }

 private:
  std::size_t pick(std::size_t below) { return random_() % below; }

  /// Words of about `length` characters, with no blank at their end, as
  /// Windows keeps a name.
  std::string words(std::size_t length) {
    std::string name = long_name(random_, length);
    while (name.back() == ' ') name.pop_back();
    return name;
  }

  Stamp stamp() {
    return {static_cast<unsigned>(2000 + pick(10)), static_cast<unsigned>(1 + pick(12)),
            static_cast<unsigned>(1 + pick(28)), static_cast<unsigned>(pick(24)),
            static_cast<unsigned>(pick(60))};
  }

  Node& add_folder(Node& parent, std::string name) {
    Node folder;
    folder.name = std::move(name);
    folder.is_folder = true;
    folder.stamp = stamp();
    parent.children.push_back(std::move(folder));
    return parent.children.back();
  }

  std::mt19937_64 random_;
  Node root_;
};

/// `dir /s` of Windows XP and later: each folder's heading, its `.` and
/// `..`, its entries, its summary; the folders below it after it.
class XpListing {
 public:
  explicit XpListing(ListingOutput& out) : out_(out) {}

  void write(const Node& root) {
    out_.line(" Volume in drive D is MP3_CD");
    out_.line(" Volume Serial Number is 3F21-0A1C");
    write_folder(root, "D:\\");
    out_.line("");
    out_.line("     Total Files Listed:");
    out_.line(summary(files_, bytes_, "File(s)"));
    char free[80];
    std::snprintf(free, sizeof free, "%16zu Dir(s)%16s bytes free", folders_, "0");
    out_.line(free);
  }

 private:
  static std::string when(const Stamp& stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u  %02u:%02u %s", stamp.month, stamp.day,
                  stamp.year, stamp.hour % 12 == 0 ? 12 : stamp.hour % 12, stamp.minute,
                  stamp.hour < 12 ? "AM" : "PM");
    return text;
  }

  static std::string summary(std::size_t count, std::size_t bytes, const char* what) {
    char text[80];
    std::snprintf(text, sizeof text, "%16zu %s %14s bytes", count, what, grouped(bytes).c_str());
    return text;
  }

  void write_folder(const Node& folder, const std::string& path) {
    out_.line("");
    out_.line(" Directory of " + path);
    out_.line("");
    if (path.size() > 3) {  // a drive's own folder has no . and ..
      for (const char* dots : {".", ".."})
        out_.line(when(folder.stamp) + "    <DIR>          " + dots);
    }
    std::size_t files = 0, bytes = 0;
    for (const Node& entry : folder.children) {
      if (entry.is_folder) {
        out_.line(when(entry.stamp) + "    <DIR>          " + entry.name);
        ++folders_;
        continue;
      }
      char size[24];
      std::snprintf(size, sizeof size, "%18s ", grouped(entry.size).c_str());
      out_.line(when(entry.stamp) + size + entry.name);
      ++files;
      bytes += entry.size;
    }
    out_.line(summary(files, bytes, "File(s)"));
    files_ += files;
    bytes_ += bytes;
    const std::string prefix = path.size() > 3 ? path + "\\" : path;
    for (const Node& entry : folder.children) {
      if (entry.is_folder) write_folder(entry, prefix + entry.name);
    }
  }

  ListingOutput& out_;
  std::size_t files_ = 0, bytes_ = 0, folders_ = 0;
};

/// `dir /s /b`: every entry's full path, in the order of `dir /s`.
void write_bare(ListingOutput& out, const Node& folder, const std::string& path) {
  const std::string prefix = path.size() > 3 ? path + "\\" : path;
  for (const Node& entry : folder.children) out.line(prefix + entry.name);
  for (const Node& entry : folder.children) {
    if (entry.is_folder) write_bare(out, entry, prefix + entry.name);
  }
}

/// `tree /f` of Windows in code page 437: a folder's files (no branch), then
/// its subfolders (a branch each), four columns a level.
class TreeListing {
 public:
  explicit TreeListing(ListingOutput& out) : out_(out) {}

  void write(const Node& root) {
    out_.line("Folder PATH listing for volume MP3_CD");
    out_.line("Volume serial number is 3F21-0A1C");
    out_.line("D:.");
    write_folder(root, "");
  }

 private:
  static constexpr const char* BRANCH = "\xC3\xC4\xC4\xC4";       // ├───
  static constexpr const char* LAST_BRANCH = "\xC0\xC4\xC4\xC4";  // └───
  static constexpr const char* STEM = "\xB3   ";                  // │

  void write_folder(const Node& folder, const std::string& indent) {
    std::size_t subfolders = 0;
    for (const Node& entry : folder.children) subfolders += entry.is_folder;
    const std::string file_indent = indent + (subfolders != 0 ? STEM : "    ");
    bool any_file = false;
    for (const Node& entry : folder.children) {
      if (entry.is_folder) continue;
      out_.line(file_indent + entry.name);
      any_file = true;
    }
    if (any_file) out_.line(trimmed(file_indent));
    for (const Node& entry : folder.children) {
      if (!entry.is_folder) continue;
      const bool last = --subfolders == 0;
      out_.line(indent + (last ? LAST_BRANCH : BRANCH) + entry.name);
      write_folder(entry, indent + (last ? "    " : STEM));
    }
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  ListingOutput& out_;
};

/// `ls -lR` of GNU coreutils: each folder's heading, its total and its
/// entries, then the folders below it, depth first.
class LsListing {
 public:
  explicit LsListing(ListingOutput& out) : out_(out) {}

  void write(const Node& root) { write_folder(root, "."); }

 private:
  void write_folder(const Node& folder, const std::string& path) {
    if (path != ".") out_.line("", "\n");
    out_.line(path + ":", "\n");
    std::size_t blocks = 0;
    for (const Node& entry : folder.children) blocks += (entry.size + 4095) / 4096 * 4;
    out_.line("total " + std::to_string(blocks), "\n");
    for (const Node& entry : folder.children) {
      char head[96];
      std::snprintf(head, sizeof head, "%s %2d user user %8zu %s %2u  %u ",
                    entry.is_folder ? "drwxr-xr-x" : "-rw-r--r--", entry.is_folder ? 2 : 1,
                    entry.is_folder ? std::size_t{4096} : entry.size, MONTHS[entry.stamp.month - 1],
                    entry.stamp.day, entry.stamp.year);
      out_.line(head + entry.name, "\n");
    }
    for (const Node& entry : folder.children) {
      if (entry.is_folder) write_folder(entry, path + "/" + entry.name);
    }
  }

  ListingOutput& out_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  bool utf16 = false;
  std::string kind = "98";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--utf16") {
      utf16 = true;
    } else if (argument.rfind("--kind=", 0) == 0) {
      kind = argument.substr(7);
    } else {
      positional.push_back(argument);
    }
  }
  const bool known =
      kind == "98" || kind == "xp" || kind == "bare" || kind == "tree" || kind == "ls";
  if (positional.size() < 2 || positional.size() > 3 || !known) {
    std::fprintf(stderr,
                 "usage: make_listing OUTPUT_FILE SIZE_IN_MIB [SEED] [--utf16] "
                 "[--kind=98|xp|bare|tree|ls]\n");
    return 2;
  }
  std::FILE* file = std::fopen(positional[0].c_str(), "wb");
  if (!file) {
    std::perror(positional[0].c_str());
    return 1;
  }
  const std::size_t size = std::strtoull(positional[1].c_str(), nullptr, 10) << 20;
  const auto seed =
      static_cast<unsigned>(positional.size() > 2 ? std::atoi(positional[2].c_str()) : 1999);
  ListingOutput out(file, utf16);
  if (kind == "98") {
    Windows98Listing(out, seed).write(size);
  } else {
    const MusicTree tree(seed, size);
    if (kind == "xp") XpListing(out).write(tree.root());
    if (kind == "bare") write_bare(out, tree.root(), "D:\\");
    if (kind == "tree") TreeListing(out).write(tree.root());
    if (kind == "ls") LsListing(out).write(tree.root());
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
