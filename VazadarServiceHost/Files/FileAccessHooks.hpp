#pragma once
// Callbacks through which tests inject races and failures into the file host; production
// sets none.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vazadar {

struct FileAccessHooks {
    // Before each component is opened, with the path opened so far plus that component.
    std::function<void(const std::string&)> beforeOpenComponent{};
    // With the descriptor of a file about to be read, after its type checks and before the
    // directories are checked again.
    std::function<void(int)> afterReadCheck{};
    // With each directory entry's name before its status is taken.
    std::function<void(const std::string&)> beforeListEntry{};
    // Before each directory read: a value replaces the read (0 ends the listing as if the
    // directory were exhausted, anything else is the errno of a failed read).
    std::function<std::optional<int32_t>()> listReadError{};
    // With an entry's name before its status is taken: a value is the errno of a failed call.
    std::function<std::optional<int32_t>(const std::string&)> entryStatError{};
};

}  // namespace vazadar
