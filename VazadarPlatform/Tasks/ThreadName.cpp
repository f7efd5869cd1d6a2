#include "VazadarPlatform/Tasks/ThreadName.hpp"

#include <pthread.h>

namespace vazadar {

void setCurrentThreadName(std::string name) {
    if (name.size() > 15) name = name.substr(name.size() - 15);
    pthread_setname_np(pthread_self(), name.c_str());
}

}  // namespace vazadar
