// Text of the catalog page: UTF-8 names written into HTML element text so that
// they always show as themselves.
#ifndef CDLISTPAGE_TEXT_HTML_TEXT_H_
#define CDLISTPAGE_TEXT_HTML_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

/// The most bytes that html_text_copy writes for one byte of text, and the
/// bytes beyond its end that it may overwrite.
constexpr std::size_t HTML_TEXT_MOST_PER_BYTE = 5;
constexpr std::size_t HTML_TEXT_SLACK = 16;

/// Copies UTF-8 `text` to `out` as HTML element text, and yields the end of
/// what it wrote: &, < and > as &amp;, &lt; and &gt;, each C0 control and DEL
/// as its Unicode control picture (U+2400 to U+2421), which a browser shows,
/// where it would drop or mangle the control itself, and each sequence that is
/// not valid UTF-8 as U+FFFD, so that the page is. `out` has room for
/// HTML_TEXT_MOST_PER_BYTE bytes per byte of text and HTML_TEXT_SLACK more.
char* html_text_copy(std::string_view text, char* out);

/// `text` as HTML element text, as html_text_copy writes it, with tab, CR and
/// LF as spaces: for a title, which keeps to its line.
std::string html_line_text(std::string_view text);

#endif  // CDLISTPAGE_TEXT_HTML_TEXT_H_
