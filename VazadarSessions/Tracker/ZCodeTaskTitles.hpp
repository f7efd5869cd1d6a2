#pragma once
#include <optional>
#include <string>

namespace vazadar {

// The title of a ZCode task, for focusing it.
class ZCodeTaskTitles {
public:
    virtual ~ZCodeTaskTitles() = default;
    virtual std::optional<std::string> zcodeTaskTitle(const std::string& taskID) const = 0;
};

}  // namespace vazadar
