// The part of the file and console layer that is the same on every system.
#include <cstring>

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

bool File::open_standard_input() {
  return open_standard(0);
}

bool File::open_standard_output() {
  return open_standard(1);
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
  return file_.open_standard_output();
}

bool PageFile::commit() {
  if (!file_.close()) {
    fail(file_.error());
  } else if (temporary_.empty() || rename_temporary()) {
    remove_on_interrupt(nullptr);
    temporary_.clear();
    return true;
  }
  discard();
  return false;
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
  char byte = 0;
  while (console_ && read(byte) == 1 && byte != '\n') continue;
}

std::string error_text(int error) {
  return std::strerror(error);
}
