// The progress of a folder walk on standard error: once a walk has taken more
// than a second, one line, rewritten in place, with the folders and files
// read so far; cleared when the walk ends, and before a warning. Nothing where
// standard error is no terminal.
#ifndef CDLISTPAGE_APP_WALK_PROGRESS_H_
#define CDLISTPAGE_APP_WALK_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>

/// The progress line of the walks of one run.
class WalkProgress {
 public:
  WalkProgress();
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;
  ~WalkProgress() { clear(); }

  /// Starts the clock of a walk.
  void start();

  /// Tells what the walk has read so far, after each of its batches; the
  /// line is rewritten now and then.
  void update(std::uint64_t folders, std::uint64_t files) {
    if (terminal_) look_at_clock(folders, files);
  }

  /// Clears the line, where one is shown; the next update shows it again.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;

  void look_at_clock(std::uint64_t folders, std::uint64_t files);

  bool terminal_;                // false where standard error is no terminal
  Clock::time_point next_line_;  // when the line is next written
  std::size_t line_size_ = 0;    // of the line shown, or 0 for none
};

#endif  // CDLISTPAGE_APP_WALK_PROGRESS_H_
