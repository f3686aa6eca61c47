/*
 * Prepares the UTF-8 row writer that rows() hands out as copies.
 */
#include "output/classic_page.h"

#include <utility>

// Rows keeps its own copy of the temporary decoder.
ClassicPage::ClassicPage(PageStream& page, std::string title)
    : page_(page), title_(std::move(title)), rows_(NameDecoder(*find_code_page("utf-8"))) {}
