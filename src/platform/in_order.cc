#include "platform/in_order.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

std::size_t helping_threads() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void work_in_order(std::size_t parts, std::size_t slots,
                   const std::function<void(std::size_t part, std::size_t slot)>& work,
                   const std::function<bool(std::size_t part, std::size_t slot)>& take) {
  slots = std::max<std::size_t>(slots, 1);
  const std::size_t threads = std::min({helping_threads(), parts, slots});
  if (threads <= 1) {  // no thread is worth starting
    for (std::size_t part = 0; part < parts; ++part) {
      work(part, part % slots);
      if (!take(part, part % slots)) return;
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable slot_free;  // a helper may take the next part
  std::condition_variable part_done;  // the part to be taken next may be done
  // Under the mutex:
  std::size_t next = 0;   // the next part to work on
  std::size_t taken = 0;  // the parts taken so far
  bool stopping = false;
  std::vector<bool> done(slots);  // the part in each slot is worked on
  auto help = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      slot_free.wait(lock, [&] { return stopping || next == parts || next < taken + slots; });
      if (stopping || next == parts) return;
      const std::size_t part = next++;
      lock.unlock();
      work(part, part % slots);
      lock.lock();
      done[part % slots] = true;
      if (part == taken) part_done.notify_one();
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 0; i < threads; ++i) helpers.emplace_back(help);
  for (std::size_t part = 0; part < parts; ++part) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      part_done.wait(lock, [&] { return done[part % slots]; });
    }
    const bool go_on = take(part, part % slots);
    std::lock_guard<std::mutex> lock(mutex);
    done[part % slots] = false;
    ++taken;
    if (!go_on) break;
    slot_free.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    slot_free.notify_all();
  }
  for (std::thread& helper : helpers) helper.join();
}
