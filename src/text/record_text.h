// The text of a record's fields in CSV (RFC 4180) and in JSON (RFC 8259): the
// escaping that makes any name one field or one string, and nothing more.
// Each writes into room its caller holds, such as the page buffer's, so that
// a field costs no allocation; the usual field, plain ASCII with nothing to
// escape, is told and copied a word at a time. The text is UTF-8; a sequence
// in it that is not valid UTF-8 is written as U+FFFD, so that the output is.
#ifndef CDLISTPAGE_RECORD_TEXT_H_
#define CDLISTPAGE_RECORD_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

/// The most bytes that write_csv_field writes for a field of `size` bytes:
/// three for each byte (one not valid UTF-8 becomes U+FFFD), the quotes and
/// the leading apostrophe.
constexpr std::size_t csv_field_room(std::size_t size) {
  return 3 * size + 3;
}

/// Writes `text` to `out` as one CSV field, and yields its end. A field that
/// begins with =, +, -, @, tab or CR, which a spreadsheet could run as a
/// formula, gets a leading apostrophe. A field that then holds a comma, a
/// double quote or any control character (CR and LF among them) is written in
/// double quotes, its double quotes doubled; every other field as it is.
char* write_csv_field(std::string_view text, char* out);

/// Appends `text` as one CSV field, as write_csv_field writes it.
void append_csv_field(std::string_view text, std::string& out);

/// The most bytes that write_json_string writes for a text of `size` bytes:
/// six for each byte (as \u001f) and the quotes.
constexpr std::size_t json_string_room(std::size_t size) {
  return 6 * size + 2;
}

/// Writes `text` to `out` as a JSON string in double quotes, and yields its
/// end: " and \ escaped by a backslash; control characters as \b, \f, \n,
/// \r, \t or \u00XX (DEL and U+0080 to U+009F too); U+2028 and U+2029, which
/// end a line in JavaScript, as \u2028 and \u2029; the rest as it is.
char* write_json_string(std::string_view text, char* out);

/// Appends `text` as a JSON string, as write_json_string writes it.
void append_json_string(std::string_view text, std::string& out);

/// `number` with a comma between groups of three digits ("4,523,008"),
/// written to `out`, which has room for 32 bytes.
char* write_grouped_number(std::uint64_t number, char* out);

/// Copies `text` to `out` as it is, and yields its end.
inline char* copy_text(std::string_view text, char* out) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());  // an empty one may have no data
  return out + text.size();
}

#endif  // CDLISTPAGE_RECORD_TEXT_H_
