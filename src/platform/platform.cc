// The part of the file and console layer that is the same on every system.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"

File File::standard_input() {
  return File(0);
}

File File::standard_output() {
  return File(1);
}

File File::standard_error() {
  return File(2);
}

namespace {

/// The bytes copied at a time where a temporary page is copied into the page.
constexpr std::size_t COPY_BLOCK_SIZE = 1 << 16;

/// The most of a page's own name that its temporary file's name holds, so
/// that the longest page name still leaves room for the rest.
constexpr std::size_t MAX_NAME_IN_TEMPORARY = 200;

}  // namespace

bool File::open_standard_input() {
  return (open_standard(0) && allows(Access::read)) || fail(EBADF);
}

bool File::open_standard_output() {
  return (open_standard(1) && allows(Access::write)) || fail(EBADF);
}

bool File::open_standard(int descriptor) {
  descriptor_ = descriptor;
  owned_ = false;
  return true;
}

void File::adopt(int descriptor) {
  descriptor_ = descriptor;
  owned_ = true;
}

bool File::fail(int error) {
  error_ = error;
  return false;
}

PageFile::~PageFile() {
  discard();
}

bool PageFile::open_standard_output() {
  return file_.open_standard_output() || fail(file_.error());
}

bool PageFile::write(const std::string_view* blocks, std::size_t count) {
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < count; ++i) size += blocks[i].size();
  // A temporary file's room is set aside a step ahead of its writes, each
  // step as large as what is written so far, from 1 MiB up to 64 MiB.
  if (!temporary_.empty() && sets_aside_ && written_ + size > set_aside_) {
    const std::uint64_t step =
        std::min<std::uint64_t>(std::max<std::uint64_t>(written_, 1 << 20), 64 << 20) + size;
    sets_aside_ = set_aside(set_aside_, step);
    if (sets_aside_) set_aside_ += step;
  }
  if (!file_.write(blocks, count)) return fail(file_.error());
  written_ += size;
  return true;
}

bool PageFile::open_temporary(const std::string& page) {
  const std::string folder = folder_of(page);
  const std::string own_name = page.substr(folder.size(), MAX_NAME_IN_TEMPORARY);
  if (own_name.empty()) return fail(EISDIR);
  if (!create_temporary(folder + "." + own_name + ".")) return false;
  page_ = page;
  return true;
}

bool PageFile::commit() {
  // Room beyond the bytes written is given back before the file is closed below.
  if (set_aside_ > written_) give_back_room();
  if (!file_.close()) {
    fail(file_.error());
  } else if (temporary_.empty() || rename_temporary()) {
    // The page is complete here; clearing the temporary name keeps a later discard() from removing
    // anything.
    remove_on_interrupt(nullptr);
    temporary_.clear();
    return true;
  } else if (copy_temporary_in_place()) {
    // The copy leaves the temporary file behind, so it is removed here.
    discard();
    return true;
  }
  discard();
  return false;
}

bool PageFile::copy_temporary_in_place() {
  if (error_ != EACCES && error_ != EPERM) return false;
  File aside, page;
  if (!open_temporary_to_copy(aside)) return fail(aside.error());
  if (!page.open_in_place(page_)) return fail(page.error());
  std::vector<char> block(COPY_BLOCK_SIZE);
  for (;;) {
    const std::ptrdiff_t size = aside.read(block.data(), block.size());
    if (size < 0) return fail(aside.error());
    if (size == 0) break;
    if (!page.write({block.data(), static_cast<std::size_t>(size)})) return fail(page.error());
  }
  return page.close() || fail(page.error());
}

bool PageFile::is_standard_output(const std::string& name) {
  const std::optional<FileIdentity> page = identity_of(name);
  // A name without an identity is never taken for standard output, even when that has none either.
  return page && page == File::standard_output().identity();
}

void PageFile::discard() {
  file_.close();
  if (temporary_.empty()) return;
  remove_temporary();
  remove_on_interrupt(nullptr);
  temporary_.clear();
}

bool PageFile::fail(int error) {
  error_ = error;
  return false;
}

void AnswerInput::drop_typed_line() {
  // Ends at the newline, at the end of input or at a failed read, whichever comes first.
  char byte = 0;
  while (console_ && read(byte) == 1 && byte != '\n') continue;
}

std::string error_text(int error) {
  return std::strerror(error);
}
