#include "platform/in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace {

// Each part's result, made in its slot on some thread, is taken in the parts'
// order, and no slot is worked on again before its part is taken.
TEST(WorkInOrder, TakesEveryPartInOrderFromItsSlot) {
  for (const std::size_t parts : {0, 1, 2, 7, 1000}) {
    for (const std::size_t slots : {1, 2, 3, 16}) {
      std::vector<std::size_t> results(slots);
      std::vector<std::atomic<int>> in_use(slots);
      std::vector<std::size_t> taken;
      bool overlapped = false;
      work_in_order(
          parts, slots,
          [&](std::size_t part, std::size_t slot) {
            overlapped = overlapped || in_use[slot]++ != 0;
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
      EXPECT_FALSE(overlapped) << parts << " parts, " << slots << " slots";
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

}  // namespace
