// Work on the parts of a listing on several threads at once, each part's
// result taken in the parts' order on the calling thread: the reading of a
// big listing as records, which is the same work for every part.
#ifndef CDLISTPAGE_PLATFORM_IN_ORDER_H_
#define CDLISTPAGE_PLATFORM_IN_ORDER_H_

#include <cstddef>
#include <functional>

/// How many threads help with work on parts: one for each processor.
std::size_t helping_threads();

/// Calls `work(part, slot)` for each of `parts` parts on as many threads as
/// help, and `take(part, slot)` on the calling thread for each, in order,
/// once its work is done. A slot (below `slots`) is where a part's result is
/// kept: no part is worked on while the part `slots` before it is not yet
/// taken, so at most `slots` results are held at once. When `take` returns
/// false, no further part is worked on or taken.
void work_in_order(std::size_t parts, std::size_t slots,
                   const std::function<void(std::size_t part, std::size_t slot)>& work,
                   const std::function<bool(std::size_t part, std::size_t slot)>& take);

#endif  // CDLISTPAGE_PLATFORM_IN_ORDER_H_
