// What `dir` writes in each language of Windows around its entries: the
// volume line with the disc's label, the words of the folder headings, and
// the code page that a listing in that language is saved in.
#ifndef CDLISTPAGE_LISTING_LISTING_LANGUAGES_H_
#define CDLISTPAGE_LISTING_LISTING_LANGUAGES_H_

#include <optional>
#include <string_view>

/// What a volume line (" Volume in drive D is SUMMER_99") says.
struct VolumeLine {
  std::string_view label;  // the label's bytes; empty where the volume has none
  int code_page;           // the code page of the listing's language
};

/// Reads `line` as a volume line of a known language; nullopt for any other.
std::optional<VolumeLine> read_volume_line(std::string_view line);

/// The code page of the language whose heading words (" Directory of",
/// " Verzeichnis von", ...) `line` holds ahead of `path_begin`, or whose
/// heading suffix it ends with; 0 where it tells none.
int heading_code_page(std::string_view line, std::size_t path_begin);

/// `path` without a language's heading suffix (Japanese " のディレクトリ",
/// Chinese " 的目录" and " 的目錄", Korean " 디렉터리", Turkish " dizini"),
/// in the listing's code page or in UTF-8; the code page of the suffix found
/// (65001 for UTF-8), 0 for none, in `code_page`.
std::string_view without_heading_suffix(std::string_view path, int& code_page);

/// The half of the day, 'a' or 'p', of the AM or PM marker that Korean and
/// Chinese Windows write ahead of the time on an NT line (2021-03-14  오후
/// 10:30): Korean 오전 and 오후, Chinese 上午 and 下午, in their code pages
/// (949; 936 and 950) or in UTF-8; 0 for any other token.
char marker_ahead_of_time(std::string_view token);

/// The code page of the language whose words follow the count of files in
/// `line`, a folder's summary line (Japanese " 個のファイル", Chinese " 个文件"
/// and " 個檔案", Korean "개 파일"); 0 where it tells none.
int summary_code_page(std::string_view line);

/// `word`, a count, without the counter word that Korean writes right after
/// it ("2개"); other words as they are.
std::string_view without_count_word(std::string_view word);

#endif  // CDLISTPAGE_LISTING_LISTING_LANGUAGES_H_
