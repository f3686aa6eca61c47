#include "listing/listing_languages.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "listing/line_words.h"

namespace {

/// The volume line of one language, its bytes in the language's code page.
struct VolumeWords {
  int code_page;
  std::string_view opening;         // how the line begins, after its blank (and its drive)
  std::string_view label_intro;     // the words that stand between the drive and the label
  std::string_view no_label;        // the words that say the volume has none
  std::string_view label_end = {};  // the words after the label; empty for none
  bool drive_first = false;         // the line begins with its drive, then its opening (Korean)
};

// One row per way of writing it: German Windows writes the line with a label
// in one way and the line without one in another.
constexpr VolumeWords VOLUME_WORDS[] = {
    {437, "Volume in drive ", " is ", " has no label"},
    {850, "Datentr\x84ger in Laufwerk ", " ist ", " keine Bezeichnung"},
    {850, "Volume in Laufwerk ", " ist ", " keine Bezeichnung"},
    {850, "Le volume dans le lecteur ", " s'appelle ", " n'a pas de nom"},
    {850, "El volumen de la unidad ", " es ", " no tiene etiqueta"},
    {850, "Il volume nell'unit\x85 ", " \x8A ", " non ha etichetta"},
    {850, "Het volume in station ", " is ", " heeft geen naam"},
    {850, "O volume na unidade ", " \x82 ", " n\xC6o tem nome"},
    {852, "Wolumin w stacji ", " to ", " nie ma etykiety"},
    {852, "Svazek v jednotce ", " je ", " nem\xA0 n\xA0zev"},
    {866, "\x92\xAE\xAC \xA2 \xE3\xE1\xE2\xE0\xAE\xA9\xE1\xE2\xA2\xA5 ",
     " \xA8\xAC\xA5\xA5\xE2 \xAC\xA5\xE2\xAA\xE3 ",
     " \xAD\xA5 \xA8\xAC\xA5\xA5\xE2 \xAC\xA5\xE2\xAA\xA8"},
    {737, "\x8E \xAB\xE6\xA3\xA6\xAA \xA9\xAB\x9E \xA3\xA6\xA4\xE1\x9B\x98 ",
     " \x9C\xE5\xA4\x98\xA0 ", " \x9B\x9C\xA4 \xE2\xAE\x9C\xA0 \x9C\xAB\xA0\xA1\xE2\xAB\x98"},
    // Japanese
    {932,
     "\x83h\x83\x89\x83"
     "C\x83u ",
     " \x82\xCC\x83{\x83\x8A\x83\x85\x81[\x83\x80 \x83\x89\x83x\x83\x8B\x82\xCD ",
     "\x83\x89\x83x\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1", " \x82\xC5\x82\xB7"},
    // Chinese, simplified
    {936,
     "\xC7\xFD\xB6\xAF\xC6\xF7 ",
     " \xD6\xD0\xB5\xC4\xBE\xED\xCA\xC7 ",
     "\xC3\xBB\xD3\xD0\xB1\xEA\xC7\xA9",
     {}},
    // Chinese, traditional
    {950,
     "\xBA\xCF\xBA\xD0\xB0\xCF ",
     " \xA4\xA4\xAA\xBA\xBA\xCF\xBA\xD0\xACO ",
     "\xA8S\xA6\xB3\xBC\xD0\xC5\xD2",
     {}},
    // Korean: " E 드라이브의 볼륨: LABEL"
    {949,
     " \xB5\xE5\xB6\xF3\xC0\xCC\xBA\xEA\xC0\xC7 \xBA\xBC\xB7\xFD",
     ": ",
     "\xC0\xCC\xB8\xA7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9",
     {},
     true},
    // The same words in UTF-8, as a listing in UTF-16 or with a byte-order mark reads.
    {65001, "Datentr\xC3\xA4ger in Laufwerk ", " ist ", " keine Bezeichnung"},
    {65001, "Il volume nell'unit\xC3\xA0 ", " \xC3\xA8 ", " non ha etichetta"},
    {65001, "O volume na unidade ", " \xC3\xA9 ", " n\xC3\xA3o tem nome"},
    {65001, "Svazek v jednotce ", " je ", " nem\xC3\xA1 n\xC3\xA1zev"},
    {65001,
     "\xD0\xA2\xD0\xBE\xD0\xBC \xD0\xB2 "
     "\xD1\x83\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xB9\xD1\x81\xD1\x82\xD0\xB2\xD0\xB5 ",
     " \xD0\xB8\xD0\xBC\xD0\xB5\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD1\x83 ",
     " \xD0\xBD\xD0\xB5 \xD0\xB8\xD0\xBC\xD0\xB5\xD0\xB5\xD1\x82 "
     "\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB8"},
    {65001,
     "\xCE\x9F \xCF\x84\xCF\x8C\xCE\xBC\xCE\xBF\xCF\x82 \xCF\x83\xCF\x84\xCE\xB7 "
     "\xCE\xBC\xCE\xBF\xCE\xBD\xCE\xAC\xCE\xB4\xCE\xB1 ",
     " \xCE\xB5\xCE\xAF\xCE\xBD\xCE\xB1\xCE\xB9 ",
     " \xCE\xB4\xCE\xB5\xCE\xBD \xCE\xAD\xCF\x87\xCE\xB5\xCE\xB9 "
     "\xCE\xB5\xCF\x84\xCE\xB9\xCE\xBA\xCE\xAD\xCF\x84\xCE\xB1"},
    {65001, "\xE3\x83\x89\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x96 ",
     " \xE3\x81\xAE\xE3\x83\x9C\xE3\x83\xAA\xE3\x83\xA5\xE3\x83\xBC\xE3\x83\xA0 "
     "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB\xE3\x81\xAF ",
     "\xE3\x83\xA9\xE3\x83\x99\xE3\x83\xAB\xE3\x81\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81"
     "\x9B\xE3\x82\x93",
     " \xE3\x81\xA7\xE3\x81\x99"},
    {65001,
     "\xE9\xA9\xB1\xE5\x8A\xA8\xE5\x99\xA8 ",
     " \xE4\xB8\xAD\xE7\x9A\x84\xE5\x8D\xB7\xE6\x98\xAF ",
     "\xE6\xB2\xA1\xE6\x9C\x89\xE6\xA0\x87\xE7\xAD\xBE",
     {}},
    {65001,
     "\xE7\xA3\x81\xE7\xA2\x9F\xE5\x8D\x80 ",
     " \xE4\xB8\xAD\xE7\x9A\x84\xE7\xA3\x81\xE7\xA2\x9F\xE6\x98\xAF ",
     "\xE6\xB2\x92\xE6\x9C\x89\xE6\xA8\x99\xE7\xB1\xA4",
     {}},
    {65001,
     " \xEB\x93\x9C\xEB\x9D\xBC\xEC\x9D\xB4\xEB\xB8\x8C\xEC\x9D\x98 \xEB\xB3\xBC\xEB\xA5\xA8",
     ": ",
     "\xEC\x9D\xB4\xEB\xA6\x84\xEC\x9D\xB4 \xEC\x97\x86\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4",
     {},
     true},
};

/// The rows of VOLUME_WORDS, one bit each, whose opening words begin with
/// each byte: for the rows whose line begins with those words, and for those
/// whose line begins with its drive, where the byte that tells them is the
/// one after the blank that ends the drive's word. A line whose bytes there
/// open no row is no volume line of any language, and is ruled out at once.
struct VolumeRowsByByte {
  std::uint32_t at_start[256] = {};
  std::uint32_t after_drive[256] = {};
};

constexpr VolumeRowsByByte make_volume_rows_by_byte() {
  static_assert(std::size(VOLUME_WORDS) <= 32, "a row each in 32 bits");
  VolumeRowsByByte rows;
  for (std::size_t row = 0; row != std::size(VOLUME_WORDS); ++row) {
    const VolumeWords& words = VOLUME_WORDS[row];
    const auto byte = static_cast<unsigned char>(words.opening[words.drive_first ? 1 : 0]);
    (words.drive_first ? rows.after_drive : rows.at_start)[byte] |= std::uint32_t{1} << row;
  }
  return rows;
}

constexpr VolumeRowsByByte VOLUME_ROWS_BY_BYTE = make_volume_rows_by_byte();

/// The rows of VOLUME_WORDS whose opening words `text`, a line from its
/// first word on, may begin with, one bit each; `after_drive` is the text
/// from the blank after its first word.
std::uint32_t volume_rows_for(std::string_view text, std::string_view after_drive) {
  std::uint32_t rows = 0;
  if (!text.empty()) rows = VOLUME_ROWS_BY_BYTE.at_start[static_cast<unsigned char>(text[0])];
  if (after_drive.size() > 1) {
    rows |= VOLUME_ROWS_BY_BYTE.after_drive[static_cast<unsigned char>(after_drive[1])];
  }
  return rows;
}

/// The words of a heading ahead of its path, and their code page.
struct HeadingWords {
  int code_page;
  std::string_view words;
};

constexpr HeadingWords HEADING_WORDS[] = {
    {437, "Directory of "},
    {850, "Verzeichnis von "},
    {850, "R\x82pertoire de "},
    {850, "Directorio de "},
    {850, "Directory di "},
    {850, "Map van "},
    {850, "Pasta de "},
    {852, "Katalog: "},
    {852, "Adres\xA0\xFD "},
    {866, "\x91\xAE\xA4\xA5\xE0\xA6\xA8\xAC\xAE\xA5 \xAF\xA0\xAF\xAA\xA8 "},
    {737, "\x89\x98\xAB\xE1\xA2\xA6\x9A\xA6\xAA \xAB\xA6\xAC "},
    // The same words in UTF-8.
    {65001, "R\xC3\xA9pertoire de "},
    {65001, "Adres\xC3\xA1\xC5\x99 "},
    {65001,
     "\xD0\xA1\xD0\xBE\xD0\xB4\xD0\xB5\xD1\x80\xD0\xB6\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xB5 "
     "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB8 "},
    {65001,
     "\xCE\x9A\xCE\xB1\xCF\x84\xCE\xAC\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x82 "
     "\xCF\x84\xCE\xBF\xCF\x85 "},
};

/// The words of a heading after its path, and their code page.
constexpr HeadingWords HEADING_SUFFIXES[] = {
    {932,
     " \x82\xCC\x83"
     "f\x83"
     "B\x83\x8C\x83N\x83g\x83\x8A"},
    {65001,
     " \xE3\x81\xAE\xE3\x83\x87\xE3\x82\xA3\xE3\x83\xAC\xE3\x82\xAF\xE3\x83\x88\xE3\x83\xAA"},
    {936, " \xB5\xC4\xC4\xBF\xC2\xBC"},
    {65001, " \xE7\x9A\x84\xE7\x9B\xAE\xE5\xBD\x95"},
    {950, " \xAA\xBA\xA5\xD8\xBF\xFD"},
    {65001, " \xE7\x9A\x84\xE7\x9B\xAE\xE9\x8C\x84"},
    {949, " \xB5\xF0\xB7\xBA\xC5\xCD\xB8\xAE"},
    {65001, " \xEB\x94\x94\xEB\xA0\x89\xED\x84\xB0\xEB\xA6\xAC"},
    {857, " dizini"},
};

/// The words after the count of files of a folder's summary line, in the
/// languages whose headings and volume lines alone may not tell them.
constexpr HeadingWords SUMMARY_WORDS[] = {
    {932,
     " \x8C\xC2\x82\xCC\x83t\x83@\x83"
     "C\x83\x8B"},                       // Japanese
    {936, " \xB8\xF6\xCE\xC4\xBC\xFE"},  // Chinese, simplified
    {950, " \xAD\xD3\xC0\xC9\xAE\xD7"},  // Chinese, traditional
    {949, "\xB0\xB3 \xC6\xC4\xC0\xCF"},  // Korean, right after the count
};

/// The AM and PM markers written ahead of the time, and the half of the day
/// that each stands for.
struct MarkerAheadOfTime {
  std::string_view marker;
  char half;
};

constexpr MarkerAheadOfTime MARKERS_AHEAD_OF_TIME[] = {
    {"\xBF\xC0\xC0\xFC", 'a'},          // 오전, 949
    {"\xBF\xC0\xC8\xC4", 'p'},          // 오후, 949
    {"\xEC\x98\xA4\xEC\xA0\x84", 'a'},  // 오전, UTF-8
    {"\xEC\x98\xA4\xED\x9B\x84", 'p'},  // 오후, UTF-8
    {"\xA4\x57\xA4\xC8", 'a'},          // 上午, 950
    {"\xA4\x55\xA4\xC8", 'p'},          // 下午, 950
    {"\xC9\xCF\xCE\xE7", 'a'},          // 上午, 936
    {"\xCF\xC2\xCE\xE7", 'p'},          // 下午, 936
    {"\xE4\xB8\x8A\xE5\x8D\x88", 'a'},  // 上午, UTF-8
    {"\xE4\xB8\x8B\xE5\x8D\x88", 'p'},  // 下午, UTF-8
};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// A row whose opening words the line begins with, but which finds in it
// neither its words for no label nor those ahead of a label, gives way to a
// later row that does: the opening of Portuguese is the same in code page
// 850 and in UTF-8, and only the words after the drive tell the two apart.
// Where no row does, the first row opened tells the line's language.
std::optional<VolumeLine> read_volume_line(std::string_view line) {
  const std::string_view text = after_blanks(line);
  const std::string_view after_drive = text.substr(std::min(text.find(' '), text.size()));
  std::optional<VolumeLine> opened_only;
  for (std::uint32_t rows = volume_rows_for(text, after_drive); rows != 0; rows &= rows - 1) {
    const VolumeWords& words = VOLUME_WORDS[__builtin_ctz(rows)];
    const std::string_view opened = words.drive_first ? after_drive : text;
    if (!starts_with(opened, words.opening)) continue;
    const std::string_view rest = opened.substr(words.opening.size());
    if (rest.find(words.no_label) != std::string_view::npos) return VolumeLine{{}, words.code_page};
    const std::size_t intro = rest.find(words.label_intro);
    if (intro == std::string_view::npos) {
      if (!opened_only) opened_only = VolumeLine{{}, words.code_page};
      continue;
    }
    std::string_view label = without_trailing_blanks(rest.substr(intro + words.label_intro.size()));
    if (!words.label_end.empty() && ends_with(label, words.label_end)) {
      label = without_trailing_blanks(label.substr(0, label.size() - words.label_end.size()));
    }
    return VolumeLine{label, words.code_page};
  }
  return opened_only;
}

int heading_code_page(std::string_view line, std::size_t path_begin) {
  const std::string_view words = without_trailing_blanks(line.substr(0, path_begin));
  for (const HeadingWords& heading : HEADING_WORDS) {
    if (ends_with(words, without_trailing_blanks(heading.words))) return heading.code_page;
  }
  int code_page = 0;
  without_heading_suffix(without_trailing_blanks(line.substr(path_begin)), code_page);
  return code_page;
}

std::string_view without_heading_suffix(std::string_view path, int& code_page) {
  code_page = 0;
  for (const HeadingWords& suffix : HEADING_SUFFIXES) {
    if (ends_with(path, suffix.words)) {
      code_page = suffix.code_page;
      return path.substr(0, path.size() - suffix.words.size());
    }
  }
  return path;
}

char marker_ahead_of_time(std::string_view token) {
  for (const MarkerAheadOfTime& marker : MARKERS_AHEAD_OF_TIME) {
    if (token == marker.marker) return marker.half;
  }
  return 0;
}

int summary_code_page(std::string_view line) {
  std::string_view text = after_blanks(line);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return 0;
  text.remove_prefix(digits);
  for (const HeadingWords& summary : SUMMARY_WORDS) {
    if (starts_with(text, summary.words)) return summary.code_page;
  }
  return 0;
}

std::string_view without_count_word(std::string_view word) {
  for (const HeadingWords& summary : SUMMARY_WORDS) {
    const std::string_view counter = summary.words.substr(0, summary.words.find(' '));
    if (!counter.empty() && ends_with(word, counter)) {
      return word.substr(0, word.size() - counter.size());
    }
  }
  return word;
}
