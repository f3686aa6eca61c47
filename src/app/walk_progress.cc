#include "app/walk_progress.h"

#include <string>

#include "platform/platform.h"

namespace {

/// How long a walk runs before its progress is shown, and how often the line
/// is rewritten after that.
constexpr std::chrono::milliseconds FIRST_LINE_AFTER{1000};
constexpr std::chrono::milliseconds LINE_EVERY{100};

}  // namespace

WalkProgress::WalkProgress() : terminal_(standard_error_is_terminal()) {}

void WalkProgress::start() {
  next_line_ = Clock::now() + FIRST_LINE_AFTER;
}

void WalkProgress::clear() {
  if (line_size_ == 0) return;
  write_error_line("\r" + std::string(line_size_, ' ') + "\r");
  line_size_ = 0;
}

void WalkProgress::look_at_clock(std::uint64_t folders, std::uint64_t files) {
  const Clock::time_point now = Clock::now();
  if (now < next_line_) return;
  next_line_ = now + LINE_EVERY;
  // The counts only grow, so each line covers the one before it.
  const std::string line = "cdlistpage: " + std::to_string(folders) + " folders, " +
                           std::to_string(files) + " files read";
  write_error_line("\r" + line);
  line_size_ = line.size();
}
