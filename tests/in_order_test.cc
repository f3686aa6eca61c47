#include "platform/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "one_processor.h"

namespace {

// Each part's result, made in its slot on some thread, is taken in the parts'
// order, and no slot is worked on again before its part is taken.
TEST(WorkInOrder, TakesEveryPartInOrderFromItsSlot) {
  for (const std::size_t parts : {0, 1, 2, 7, 1000}) {
    for (const std::size_t slots : {1, 2, 3, 16}) {
      std::vector<std::size_t> results(slots);
      std::vector<std::atomic<int>> in_use(slots);
      std::vector<std::size_t> taken;
      std::atomic<bool> overlapped{false};
      work_in_order(
          parts, slots,
          [&](std::size_t part, std::size_t slot) {
            if (in_use[slot]++ != 0) overlapped = true;
            results[slot] = part * 3;
          },
          [&](std::size_t part, std::size_t slot) {
            EXPECT_EQ(results[slot], part * 3);
            --in_use[slot];
            taken.push_back(part);
            return true;
          });
      std::vector<std::size_t> expected(parts);
      for (std::size_t i = 0; i < parts; ++i) expected[i] = i;
      EXPECT_EQ(taken, expected) << parts << " parts, " << slots << " slots";
      EXPECT_FALSE(overlapped.load()) << parts << " parts, " << slots << " slots";
    }
  }
}

// Once a take says no, nothing further is taken, and no part beyond those
// that the slots allow is worked on.
TEST(WorkInOrder, StopsWhenATakeSaysNo) {
  std::atomic<std::size_t> worked{0};
  std::vector<std::size_t> taken;
  work_in_order(
      1000, 4, [&](std::size_t, std::size_t) { ++worked; },
      [&](std::size_t part, std::size_t) {
        taken.push_back(part);
        return part < 9;
      });
  EXPECT_EQ(taken.size(), 10u);
  EXPECT_LE(worked.load(), 10u + 4u);
}

// Where the system starts no helper, or only some, every part is still
// worked on and taken in order: by the helpers that started, else by the
// calling thread alone.
TEST(WorkInOrder, GoesOnWithTheHelpersThatStart) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const std::size_t starts : {0, 1, 2}) {
    std::atomic<std::size_t> started{0};
    const ThreadStarter start = [&](const std::function<void()>& help) {
      return started++ < starts ? std::thread(help) : std::thread();
    };
    std::atomic<std::size_t> on_caller{0};
    std::vector<std::size_t> taken;
    work_in_order(
        100, 8,
        [&](std::size_t, std::size_t) {
          if (std::this_thread::get_id() == caller) ++on_caller;
        },
        [&](std::size_t part, std::size_t) {
          taken.push_back(part);
          return true;
        },
        start);
    std::vector<std::size_t> expected(100);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(taken, expected) << starts << " helpers started";
    // With no helper the caller does all the work; with some, none of it. On
    // one processor no helper is asked for.
    const bool helped = starts != 0 && helping_threads() > 1;
    EXPECT_EQ(on_caller.load(), helped ? 0u : 100u) << starts << " helpers started";
  }
}

// What a part's work or a take throws reaches the caller once the helpers
// have ended; the parts taken before it are the first ones, in order, and
// none from the part that failed on.
TEST(WorkInOrder, PassesOnWhatTheWorkThrows) {
  for (const bool in_work : {true, false}) {
    std::vector<std::size_t> taken;
    const auto fail_at_part_50 = [](std::size_t part) {
      if (part == 50) throw std::runtime_error("no memory");
    };
    EXPECT_THROW(work_in_order(
                     1000, 8,
                     [&](std::size_t part, std::size_t) {
                       if (in_work) fail_at_part_50(part);
                     },
                     [&](std::size_t part, std::size_t) {
                       if (!in_work) fail_at_part_50(part);
                       taken.push_back(part);
                       return true;
                     }),
                 std::runtime_error)
        << (in_work ? "in the work" : "in a take");
    // A failed work stops the taking at once, perhaps before parts already done.
    EXPECT_LE(taken.size(), 50u);
    if (!in_work) {
      EXPECT_EQ(taken.size(), 50u);
    }
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], i);
  }
}

#ifndef _WIN32
// A run that may use one processor (taskset -c 0) has no helpers to take
// turns with it: its parts are worked on by the calling thread.
TEST(WorkInOrder, OneProcessorAllowedWorksOnTheCallingThreadAlone) {
  std::thread([] {
    ASSERT_TRUE(allow_one_processor());
    EXPECT_EQ(helping_threads(), 1u);
    std::vector<std::thread::id> workers(8);
    work_in_order(
        workers.size(), 4,
        [&](std::size_t part, std::size_t) { workers[part] = std::this_thread::get_id(); },
        [](std::size_t, std::size_t) { return true; });
    EXPECT_EQ(workers, std::vector<std::thread::id>(workers.size(), std::this_thread::get_id()));
  }).join();
}
#endif

}  // namespace
