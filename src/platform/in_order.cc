#include "platform/in_order.h"

#include <algorithm>
#include <atomic>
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
  // The parts' results are handed over through `done` and `taken`; the mutex
  // and the condition variables are only for sleeping and waking, so that the
  // taking thread seldom waits for the helpers' mutex.
  std::vector<std::atomic<bool>> done(slots);  // the part in each slot is worked on
  std::atomic<std::size_t> taken{0};           // the parts taken so far
  std::atomic<std::size_t> helpers_asleep{0};
  std::mutex mutex;
  std::condition_variable slot_free;  // a helper may take the next part
  std::condition_variable part_done;  // the part to be taken next may be done
  // Under the mutex:
  std::size_t next = 0;  // the next part to work on
  bool stopping = false;
  bool taker_asleep = false;
  const auto free_slots = [&] { return taken + slots - next; };
  auto help = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      while (!stopping && next < parts && free_slots() == 0) {
        ++helpers_asleep;
        slot_free.wait(lock);
        --helpers_asleep;
      }
      if (stopping || next == parts) return;
      const std::size_t part = next++;
      lock.unlock();
      work(part, part % slots);
      done[part % slots] = true;
      lock.lock();
      if (taker_asleep) part_done.notify_one();
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 0; i < threads; ++i) helpers.emplace_back(help);
  // A sleeping helper is woken once a few slots are free, not for each: a
  // helper awake works on parts while any is free, and a wake-up is dear.
  const std::size_t wake_at = std::max<std::size_t>(slots / 4, 1);
  for (std::size_t part = 0; part < parts; ++part) {
    if (!done[part % slots]) {
      std::unique_lock<std::mutex> lock(mutex);
      if (helpers_asleep != 0 && free_slots() != 0) slot_free.notify_all();
      taker_asleep = true;
      part_done.wait(lock, [&] { return done[part % slots].load(); });
      taker_asleep = false;
    }
    const bool go_on = take(part, part % slots);
    done[part % slots] = false;
    ++taken;
    if (!go_on) break;
    if (helpers_asleep != 0) {
      std::lock_guard<std::mutex> lock(mutex);
      if (free_slots() >= wake_at) slot_free.notify_one();
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    slot_free.notify_all();
  }
  for (std::thread& helper : helpers) helper.join();
}
