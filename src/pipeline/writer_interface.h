// The members that every writer of records has, checked when the build meets
// a writer: a writer that lacks one fails to build, with the member named,
// rather than doing nothing. A writer of rows (CSV, JSON Lines, the catalog)
// also makes its rows on the helper threads, through its Rows.
#ifndef CDLISTPAGE_PIPELINE_WRITER_INTERFACE_H_
#define CDLISTPAGE_PIPELINE_WRITER_INTERFACE_H_

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "records/record.h"

namespace writer_members {

template <typename Writer, typename = void>
struct has_begin : std::false_type {};
template <typename Writer>
struct has_begin<Writer, std::void_t<decltype(std::declval<Writer&>().begin())>> : std::true_type {
};

template <typename Writer, typename = void>
struct has_end : std::false_type {};
template <typename Writer>
struct has_end<Writer, std::void_t<decltype(std::declval<Writer&>().end())>> : std::true_type {};

/// `write` of one kind of record.
template <typename Writer, typename Kind, typename = void>
struct writes : std::false_type {};
template <typename Writer, typename Kind>
struct writes<Writer, Kind,
              std::void_t<decltype(std::declval<Writer&>().write(std::declval<const Kind&>()))>>
    : std::true_type {};

template <typename Writer, typename = void>
struct has_rows : std::false_type {};
template <typename Writer>
struct has_rows<Writer, std::void_t<decltype(std::declval<const Writer&>().rows(
                            std::declval<const Folder&>()))>> : std::true_type {};

template <typename Writer, typename = void>
struct has_write_rows : std::false_type {};
template <typename Writer>
struct has_write_rows<
    Writer, std::void_t<decltype(std::declval<Writer&>().write_rows(
                std::declval<std::string_view>(), std::declval<const Entry*>(), std::size_t{}))>>
    : std::true_type {};

template <typename Writer, typename = void>
struct tells_entry_fields : std::false_type {};
template <typename Writer>
struct tells_entry_fields<
    Writer, std::enable_if_t<std::is_same_v<decltype(Writer::ENTRY_FIELDS), const EntryFields>>>
    : std::true_type {};

template <typename Rows, typename = void>
struct has_longest_row : std::false_type {};
template <typename Rows>
struct has_longest_row<
    Rows, std::enable_if_t<std::is_same_v<decltype(std::declval<const Rows&>().longest_row(
                                              std::declval<const Entry&>())),
                                          std::size_t>>> : std::true_type {};

template <typename Rows, typename = void>
struct has_write_row : std::false_type {};
template <typename Rows>
struct has_write_row<
    Rows, std::enable_if_t<std::is_same_v<decltype(std::declval<const Rows&>().write_row(
                                              std::declval<const Entry&>(), std::declval<char*>())),
                                          char*>>> : std::true_type {};

}  // namespace writer_members

/// True for a writer of records: begin, write of a disc, a folder and a
/// disc's end, and end; its entries come as rows (is_row_writer).
template <typename Writer>
constexpr bool is_record_writer() {
  using namespace writer_members;
  static_assert(has_begin<Writer>::value, "a writer has begin()");
  static_assert(writes<Writer, Disc>::value, "a writer has write(const Disc&)");
  static_assert(writes<Writer, Folder>::value, "a writer has write(const Folder&)");
  static_assert(writes<Writer, DiscEnd>::value, "a writer has write(const DiscEnd&)");
  static_assert(has_end<Writer>::value, "a writer has end()");
  return true;
}

/// True for a writer of records whose rows are made on the helper threads:
/// rows(const Folder&) yields its Rows, whose longest_row(entry) and
/// write_row(entry, out) make each entry's row, and write_rows takes them;
/// ENTRY_FIELDS tells what of each entry its rows show, all a source need read.
template <typename Writer>
constexpr bool is_row_writer() {
  using namespace writer_members;
  static_assert(is_record_writer<Writer>());
  static_assert(has_rows<Writer>::value, "a writer of rows has rows(const Folder&) const");
  static_assert(tells_entry_fields<Writer>::value,
                "a writer of rows has static constexpr EntryFields ENTRY_FIELDS");
  static_assert(has_write_rows<Writer>::value,
                "a writer of rows has write_rows(std::string_view, const Entry*, std::size_t)");
  using Rows = decltype(std::declval<const Writer&>().rows(std::declval<const Folder&>()));
  static_assert(has_longest_row<Rows>::value,
                "its Rows has std::size_t longest_row(const Entry&) const");
  static_assert(has_write_row<Rows>::value,
                "its Rows has char* write_row(const Entry&, char*) const");
  return true;
}

#endif  // CDLISTPAGE_PIPELINE_WRITER_INTERFACE_H_
