/*
 * Gives every prefetch in the process one shared group of fetching threads.
 */
#include "app/page_prefetch.h"

#include "base/no_destructor.h"

namespace tandrel {

WorkerGroup& PrefetchThreads() {
  static NoDestructor<WorkerGroup> group;
  return *group;
}

}  // namespace tandrel
