#include "listing/listing_languages.h"

namespace {

/// The volume line of one language, its bytes in the language's code page.
struct VolumeWords {
  int code_page;
  std::string_view opening;      // how the line begins, after its blank
  std::string_view label_intro;  // the words that stand between the drive and the label
  std::string_view no_label;     // the words that say the volume has none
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
};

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

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view after_blanks(std::string_view line) {
  const std::size_t text = line.find_first_not_of(" \t\v\f");
  return text == std::string_view::npos ? std::string_view() : line.substr(text);
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(" \t\v\f");
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace

std::optional<VolumeLine> read_volume_line(std::string_view line) {
  const std::string_view text = after_blanks(line);
  for (const VolumeWords& words : VOLUME_WORDS) {
    if (!starts_with(text, words.opening)) continue;
    const std::string_view rest = text.substr(words.opening.size());
    if (rest.find(words.no_label) != std::string_view::npos) return VolumeLine{{}, words.code_page};
    const std::size_t intro = rest.find(words.label_intro);
    if (intro == std::string_view::npos) return VolumeLine{{}, words.code_page};
    return VolumeLine{without_trailing_blanks(rest.substr(intro + words.label_intro.size())),
                      words.code_page};
  }
  return std::nullopt;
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
