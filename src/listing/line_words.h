// The words of a listing line as every dialect's rules see them: blanks are
// tab, vertical tab, form feed and space; a word's text ends at its NUL.
#ifndef CDLISTPAGE_LISTING_LINE_WORDS_H_
#define CDLISTPAGE_LISTING_LINE_WORDS_H_

#include <cstddef>
#include <string_view>

/// True for a blank between the words of a line.
bool is_blank(char c);

/// The text without the blanks at its end.
std::string_view without_trailing_blanks(std::string_view text);

/// A walk over the words of a line.
struct LineWords {
  std::string_view line;
  std::size_t at = 0;  // where the walk stands in the line

  /// Steps over the blanks at `at`.
  void skip_blanks();

  /// The next word as the token tests see it (up to its NUL, at most
  /// TOKEN_HEAD_SIZE bytes); false at the line's end.
  bool next(std::string_view& word);

  /// The line from where the walk stands.
  std::string_view rest() const { return line.substr(at); }
};

#endif  // CDLISTPAGE_LISTING_LINE_WORDS_H_
