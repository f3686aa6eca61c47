// Writes a catalog page from records in a plain text form, for the tests of
// the catalog page writer. One record a line, fields split by tabs, and in
// each field %XX for a byte that is %, a tab, CR, LF or any other byte the
// test chooses to write so:
//   disc  LISTING NAME LABEL SERIAL
//   folder PATH
//   entry file|folder|link NAME SIZE MODIFIED TARGET   (SIZE and MODIFIED may
//                                     be empty; MODIFIED as YYYY-MM-DDTHH:MM)
//   end
//
// usage: catalog_feed RECORDS PAGE [TITLE]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_rows.h"
#include "output/catalog_page.h"

namespace {

std::string unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 2 < field.size()) {
      text += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(unescaped(std::string_view(line).substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<Timestamp> timestamp_of(const std::string& text) {
  Timestamp time{};
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d", &time.year, &time.month, &time.day, &time.hour,
                  &time.minute) != 5) {
    return std::nullopt;
  }
  return time;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: catalog_feed RECORDS PAGE [TITLE]\n";
    return 2;
  }
  std::size_t discs = 0;
  std::string line;
  {
    std::ifstream records(argv[1], std::ios::binary);
    while (std::getline(records, line)) discs += line.compare(0, 5, "disc\t") == 0;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  bool written = true;
  {
    PageStream page([&](std::string_view block) {
      return block.empty() || std::fwrite(block.data(), 1, block.size(), file) == block.size();
    });
    CatalogWriter writer(page, argc > 3 ? std::optional<std::string>(argv[3]) : std::nullopt,
                         discs);
    writer.begin();
    std::string folder;  // the path of the folder whose entries come next
    std::ifstream records(argv[1], std::ios::binary);
    while (std::getline(records, line)) {
      const std::vector<std::string> f = fields_of(line);
      if (f[0] == "disc" && f.size() == 5) {
        writer.write(Disc{f[1], f[2], f[3], f[4]});
        folder.clear();
      } else if (f[0] == "folder" && f.size() == 2) {
        folder = f[1];
        writer.write(Folder{folder});
      } else if (f[0] == "entry" && f.size() == 6) {
        Entry entry;
        entry.type = f[1] == "folder" ? EntryType::folder
                     : f[1] == "link" ? EntryType::link
                                      : EntryType::file;
        entry.name = f[2];
        if (!f[3].empty()) entry.size = std::stoull(f[3]);
        entry.modified = timestamp_of(f[4]);
        entry.target = f[5];
        write_entries(writer, Folder{folder}, &entry, 1);
      } else if (f[0] == "end") {
        writer.write(DiscEnd{});
      } else {
        std::cerr << "catalog_feed: not a record: " << line << "\n";
        return 2;
      }
    }
    writer.end();
    written = page.flush();
  }
  return std::fclose(file) == 0 && written ? 0 : 1;
}
