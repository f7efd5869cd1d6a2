#pragma once
// VAZADAR_DCHECK_ON(queue): the calling method must run on `queue` (a SerialQueue, a pointer
// or a shared pointer to one). Checked in debug and test builds (VAZADAR_DCHECKS); a miss
// aborts with the queue's label and the caller.
#include <memory>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

[[noreturn]] void failQueueCheck(const SerialQueue* expected, const char* function, const char* file, int line);

inline const SerialQueue* queueOf(const SerialQueue& queue) { return &queue; }
inline const SerialQueue* queueOf(const SerialQueue* queue) { return queue; }
template <class Q>
const SerialQueue* queueOf(const std::shared_ptr<Q>& queue) { return queue.get(); }
template <class Q>
const SerialQueue* queueOf(const std::unique_ptr<Q>& queue) { return queue.get(); }

inline void checkOnQueue(const SerialQueue* queue, const char* function, const char* file, int line) {
    if (!queue || !queue->isCurrent()) failQueueCheck(queue, function, file, line);
}

}  // namespace vazadar

#if defined(VAZADAR_DCHECKS) && VAZADAR_DCHECKS
#define VAZADAR_DCHECK_ON(queue) ::vazadar::checkOnQueue(::vazadar::queueOf(queue), __func__, __FILE__, __LINE__)
#else
#define VAZADAR_DCHECK_ON(queue) ((void)0)
#endif
