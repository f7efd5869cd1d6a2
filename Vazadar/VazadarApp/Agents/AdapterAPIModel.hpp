#pragma once
// The adapter API page: the setting, the API's state and where its discovery file lies.
#include <string>

#include "VazadarSessions/Adapter/AdapterAPIStatus.hpp"

namespace vazadar {

struct AdapterAPIModel {
    bool enabled = false;
    AdapterAPIStatus status;
    std::string discoveryPath;

    // Off, with the discovery file of this process's environment and home; for pages drawn
    // without a running application.
    static AdapterAPIModel standalone();

    bool operator==(const AdapterAPIModel&) const = default;
};

}  // namespace vazadar
