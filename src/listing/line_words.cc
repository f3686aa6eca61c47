/*
 * Trims blanks off a text by narrowing its view, copying nothing, and moves a word walk past them.
 */
#include "listing/line_words.h"

std::string_view after_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

void LineWords::skip_blanks() {
  while (at < line.size() && is_blank(line[at])) ++at;
}
