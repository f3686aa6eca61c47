#include "platform/in_order.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace {

using PartWork = std::function<void(std::size_t part, std::size_t slot)>;
using PartTake = std::function<bool(std::size_t part, std::size_t slot)>;

/// Works on every part and takes each in turn on the calling thread alone.
void work_on_one_thread(std::size_t parts, std::size_t slots, const PartWork& work,
                        const PartTake& take) {
  for (std::size_t part = 0; part < parts; ++part) {
    work(part, part % slots);
    if (!take(part, part % slots)) return;
  }
}

/// The parts shared by the helpers that work on them and the calling thread
/// that takes them. A helper claims its next part, and hands over its result,
/// through atomics (`next_`, `done_`, `taken_`) alone; the mutex and the
/// condition variables are only for sleeping and waking, so that no thread
/// waits for another's mutex while there is work to do.
class PartsInOrder {
 public:
  PartsInOrder(std::size_t parts, std::size_t slots, const PartWork& work)
      : parts_(parts), slots_(slots), work_(work), done_(slots) {}

  /// What a helper does: works on the next free part until none is left or
  /// the work stops.
  void help() {
    for (;;) {
      std::size_t part = next_;
      if (stopping_ || part >= parts_) return;
      if (!slot_free_for(part)) {
        sleep_until_a_slot_is_free();
        continue;
      }
      if (!next_.compare_exchange_weak(part, part + 1)) continue;
      // The taking thread wakes one helper; each wakes the next while a slot
      // is free, so that the wakes are not all on the taking thread's time.
      if (helpers_asleep_ != 0 && part + 1 < parts_ && slot_free_for(part + 1)) {
        slot_free_.notify_one();
      }
      try {
        work_(part, part % slots_);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        fail(std::current_exception());
        return;
      }
      done_[part % slots_] = true;
      if (taker_asleep_) wake(part_done_);
    }
  }

  /// Takes each part in order once a helper has worked on it, until `take`
  /// says no or the work fails.
  void take_in_order(const PartTake& take) {
    // A sleeping helper is woken once half the slots are free, not for each:
    // a helper awake works on parts while any is free and wakes the next, and
    // a wake-up is dear (with a quarter, the run's thread spent 40 % of its
    // time on wake-ups on 15 processors; with half, 30 %).
    const std::size_t wake_at = std::max<std::size_t>(slots_ / 2, 1);
    for (std::size_t part = 0; part < parts_; ++part) {
      const std::size_t slot = part % slots_;
      if (!done_[slot] && !wait_until_done(slot)) return;
      const bool go_on = take(part, slot);
      done_[slot] = false;
      ++taken_;
      if (!go_on) return;
      if (helpers_asleep_ != 0 && free_slots() >= wake_at) wake(slot_free_);
    }
  }

  /// Stops the helpers: no part is started after this.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    slot_free_.notify_all();
  }

  /// Passes on what a helper's work threw, once every helper has ended.
  void rethrow_failure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  /// The part, not yet claimed, may be worked on: the part `slots_` before it
  /// is taken.
  bool slot_free_for(std::size_t part) const { return part < taken_ + slots_; }

  /// The slots that no part holds.
  std::size_t free_slots() const {
    const std::size_t next = next_;  // read first: it is never beyond taken_ + slots_
    return taken_ + slots_ - next;
  }

  /// What a helper does while every slot holds a part: sleeps until one is
  /// free, the parts are all claimed, or the work stops.
  void sleep_until_a_slot_is_free() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++helpers_asleep_;
    slot_free_.wait(lock, [&] {
      const std::size_t next = next_;
      return stopping_ || next >= parts_ || slot_free_for(next);
    });
    --helpers_asleep_;
  }

  /// Wakes a thread that waits on `changed`, once the change it waits for is
  /// made, outside the mutex: a thread woken under it would wait for it at once.
  void wake(std::condition_variable& changed) {
    { std::lock_guard<std::mutex> lock(mutex_); }  // it sleeps, or sees the change
    changed.notify_one();
  }

  /// Waits until the part in `slot` is done; false when the work failed.
  bool wait_until_done(std::size_t slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (helpers_asleep_ != 0 && free_slots() != 0) slot_free_.notify_one();  // it wakes the next
    taker_asleep_ = true;
    part_done_.wait(lock, [&] { return done_[slot].load() || failure_ != nullptr; });
    taker_asleep_ = false;
    return failure_ == nullptr;
  }

  /// Under the mutex: keeps the first failure and stops every thread.
  void fail(std::exception_ptr failure) {
    if (!failure_) failure_ = std::move(failure);
    stopping_ = true;
    slot_free_.notify_all();
    part_done_.notify_all();
  }

  const std::size_t parts_, slots_;
  const PartWork& work_;
  std::vector<std::atomic<bool>> done_;  // the part in each slot is worked on
  std::atomic<std::size_t> next_{0};     // the next part to work on
  std::atomic<std::size_t> taken_{0};    // the parts taken so far
  std::atomic<std::size_t> helpers_asleep_{0};
  std::atomic<bool> taker_asleep_{false};
  std::atomic<bool> stopping_{false};  // set under the mutex
  std::mutex mutex_;
  std::condition_variable slot_free_;  // a helper may take the next part
  std::condition_variable part_done_;  // the part to be taken next may be done
  std::exception_ptr failure_;         // under the mutex: what a helper's work threw, or null
};

/// The helpers that started, stopped and joined however the taking ends.
class Helpers {
 public:
  explicit Helpers(PartsInOrder& parts) : parts_(parts) {}
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  ~Helpers() { stop(); }

  /// Starts up to `count` helpers; as many as `start` can.
  void start(std::size_t count, const ThreadStarter& start) {
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::thread thread = start([this] { parts_.help(); });
      if (!thread.joinable()) return;
      threads_.push_back(std::move(thread));
    }
  }

  bool any() const { return !threads_.empty(); }

  /// Stops the helpers and waits until each has ended.
  void stop() {
    parts_.stop();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  PartsInOrder& parts_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::size_t helping_threads() {
  return usable_processors();
}

std::thread start_thread(const std::function<void()>& work) {
  try {
    return std::thread(work);
  } catch (const std::system_error&) {
    return std::thread();
  } catch (const std::bad_alloc&) {
    return std::thread();
  }
}

void work_in_order(std::size_t parts, std::size_t slots, const PartWork& work, const PartTake& take,
                   const ThreadStarter& start) {
  slots = std::max<std::size_t>(slots, 1);
  const std::size_t threads = std::min({helping_threads(), parts, slots});
  PartsInOrder in_order(parts, slots, work);
  Helpers helpers(in_order);
  if (threads > 1) helpers.start(threads, start);  // one thread is not worth starting
  if (!helpers.any()) return work_on_one_thread(parts, slots, work, take);
  in_order.take_in_order(take);
  helpers.stop();
  in_order.rethrow_failure();
}
