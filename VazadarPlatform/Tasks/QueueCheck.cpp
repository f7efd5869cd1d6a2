#include "VazadarPlatform/Tasks/QueueCheck.hpp"

#include <cstdio>
#include <cstdlib>

namespace vazadar {

void failQueueCheck(const SerialQueue* expected, const char* function, const char* file, int line) {
    const SerialQueue* current = SerialQueue::current();
    std::fprintf(stderr, "vazadar: %s must run on the queue \"%s\", not %s%s%s (%s:%d)\n", function,
                 expected ? expected->label().c_str() : "(none)", current ? "\"" : "",
                 current ? current->label().c_str() : "a thread outside any queue", current ? "\"" : "", file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace vazadar
