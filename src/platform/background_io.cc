/*
 * Two classes each give one helper thread a single slot of work, guarded by a mutex. The caller
 * fills the slot (ahead_ or pending_) and notifies changed_; the thread makes the file call with
 * the lock released, then records the outcome and notifies back. Each request first waits until
 * the one before is done, so these calls never use the file from both threads at once. Where no
 * thread was started, the caller does the same work itself.
 */
#include "platform/background_io.h"

#include <utility>

#include "platform/in_order.h"

// A thread that cannot start leaves its reads or writes to be done when asked.
namespace {

/// Tells a thread to stop, under the lock of the state it shares, and waits
/// until it has.
void stop_thread(std::thread& thread, std::mutex& mutex, std::condition_variable& changed,
                 bool& stopping) {
  // No thread was started, or an earlier call joined it, as when the destructor follows finish().
  if (!thread.joinable()) return;
  {
    // Without the lock, the flag could change between the thread's test and its sleep, and the
    // wake-up would be lost.
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  thread.join();
}

}  // namespace

ReadAhead::ReadAhead(File& file, FileRead read_file) : read_file_(std::move(read_file)) {
  if (!read_file_) {
    read_file_ = [&file](char* buffer, std::size_t size) { return file.read(buffer, size); };
  }
  if (file.is_disk_file() && helping_threads() > 1)
    reader_ = start_thread([this] { read_ahead(); });
}

ReadAhead::~ReadAhead() {
  stop_thread(reader_, mutex_, changed_, stopping_);
}

// After a call that gave a next, the following call must pass it as buffer. A null buffer only
// waits for the read under way and drops its result.
std::ptrdiff_t ReadAhead::read(char* buffer, std::size_t size, char* next,
                               const ReadWork& prepare) {
  if (!reader_.joinable()) return buffer == nullptr ? 0 : read_file_(buffer, size);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return ahead_ == nullptr || ahead_done_; });
  const bool read_ahead = ahead_ != nullptr && ahead_ == buffer;
  ahead_ = nullptr;
  if (buffer == nullptr) return 0;
  // Copied under the lock, as the read started below overwrites ahead_result_.
  std::ptrdiff_t result = ahead_result_;
  if (!read_ahead) {  // the first chunk
    lock.unlock();
    result = read_file_(buffer, size);
    lock.lock();
  }
  if (result > 0 && next != nullptr) {
    ahead_ = next;
    ahead_size_ = size;
    // Only the address is kept: prepare, like next, must live until a later call or the destructor
    // has waited for the read.
    prepare_ = &prepare;
    ahead_done_ = false;
    lock.unlock();
    changed_.notify_all();
  }
  return result;
}

void ReadAhead::read_ahead() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (ahead_ != nullptr && !ahead_done_); });
    if (stopping_) return;
    char* const buffer = ahead_;
    const std::size_t size = ahead_size_;
    const ReadWork& prepare = *prepare_;
    lock.unlock();
    const std::ptrdiff_t result = read_file_(buffer, size);
    if (result > 0) prepare(buffer, static_cast<std::size_t>(result));
    lock.lock();
    ahead_result_ = result;
    ahead_done_ = true;
    changed_.notify_all();
  }
}

WriteBehind::WriteBehind(PageFile& file) : file_(file) {
  if (file.is_written_aside() && helping_threads() > 1)
    writer_ = start_thread([this] { write_blocks(); });
}

WriteBehind::~WriteBehind() {
  finish();
}

bool WriteBehind::write(const std::vector<std::string_view>& blocks) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  if (failed_ || blocks.empty()) return !failed_;
  if (!writer_.joinable()) {
    failed_ = !file_.write(blocks.data(), blocks.size());
    return !failed_;
  }
  pending_ = &blocks;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool WriteBehind::write_here(std::string_view block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  // The thread, with no block pending, leaves the file alone.
  if (!failed_ && !block.empty()) failed_ = !file_.write(block);
  return !failed_;
}

void WriteBehind::write_blocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || pending_ != nullptr; });
    // Tests pending_ rather than stopping_, so that blocks handed over before finish() are still
    // written.
    if (pending_ == nullptr) return;
    const std::vector<std::string_view>& blocks = *pending_;
    lock.unlock();
    const bool written = file_.write(blocks.data(), blocks.size());
    lock.lock();
    // This cannot clear an earlier failure, since write() hands over nothing once failed_ is set.
    failed_ = !written;
    pending_ = nullptr;
    changed_.notify_all();
  }
}

bool WriteBehind::finish() {
  stop_thread(writer_, mutex_, changed_, stopping_);
  std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}
