// A test's thread, and the programs it starts, held to one processor.
#ifndef CDLISTPAGE_TESTS_ONE_PROCESSOR_H_
#define CDLISTPAGE_TESTS_ONE_PROCESSOR_H_

#ifndef _WIN32
#include <sched.h>

/// Lets the calling thread, and the programs that it starts from then on,
/// run on the first processor that it may run on, and on no other; false
/// where the system refuses.
inline bool allow_one_processor() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  CPU_ZERO(&allowed);
  CPU_SET(first, &allowed);
  return sched_setaffinity(0, sizeof allowed, &allowed) == 0;
}
#endif

#endif  // CDLISTPAGE_TESTS_ONE_PROCESSOR_H_
