#pragma once
// Reaches into a core runtime for tests: the file host's hooks.
#include "VazadarServiceHost/Files/FileHost.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"

namespace vazadar {

class CoreRuntimeTestAccess {
public:
    static void setFileHooks(CoreRuntime& runtime, FileAccessHooks hooks) {
        runtime.queue().sync([&] { runtime.fileHost().setHooks(std::move(hooks)); });
    }
};

}  // namespace vazadar
