// Work on the parts of a listing on several threads at once, each part's
// result taken in the parts' order on the calling thread: the reading of a
// big listing as records, which is the same work for every part.
#ifndef CDLISTPAGE_PLATFORM_IN_ORDER_H_
#define CDLISTPAGE_PLATFORM_IN_ORDER_H_

#include <cstddef>
#include <functional>
#include <thread>

/// How many threads help with work on parts: one for each processor that
/// the program may run on.
std::size_t helping_threads();

/// Starts `work` on a thread of its own; a thread that is not joinable where
/// the system refuses one (no thread, or no memory for its stack, left).
std::thread start_thread(const std::function<void()>& work);

/// What starts a helping thread: start_thread, or in a test one that fails.
using ThreadStarter = std::function<std::thread(const std::function<void()>& work)>;

/// Calls `work(part, slot)` for each of `parts` parts on as many threads as
/// help, and `take(part, slot)` on the calling thread for each, in order,
/// once its work is done. A slot (below `slots`) is where a part's result is
/// kept: no part is worked on while the part `slots` before it is not yet
/// taken, so at most `slots` results are held at once. When `take` returns
/// false, no further part is worked on or taken. Helpers that `start` cannot
/// start leave their parts to those that started, or to the calling thread
/// where none did. An exception from `work` or `take` stops the work, and
/// reaches the caller once every helper has ended.
void work_in_order(std::size_t parts, std::size_t slots,
                   const std::function<void(std::size_t part, std::size_t slot)>& work,
                   const std::function<bool(std::size_t part, std::size_t slot)>& take,
                   const ThreadStarter& start = start_thread);

#endif  // CDLISTPAGE_PLATFORM_IN_ORDER_H_
