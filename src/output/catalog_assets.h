// The catalog page's own script and style, embedded at build time from
// catalog.js and catalog.css, with the hashes that its Content-Security-Policy
// allows them by.
#ifndef CDLISTPAGE_OUTPUT_CATALOG_ASSETS_H_
#define CDLISTPAGE_OUTPUT_CATALOG_ASSETS_H_

#include <string_view>

/// The page's script, byte for byte as in catalog.js.
extern const std::string_view CATALOG_SCRIPT;
/// The base64 SHA-256 of CATALOG_SCRIPT.
extern const std::string_view CATALOG_SCRIPT_SHA256;
/// The page's style, byte for byte as in catalog.css.
extern const std::string_view CATALOG_STYLE;
/// The base64 SHA-256 of CATALOG_STYLE.
extern const std::string_view CATALOG_STYLE_SHA256;

#endif  // CDLISTPAGE_OUTPUT_CATALOG_ASSETS_H_
