#pragma once
// The one missing permission the user should fix first: the sentence, the button and the
// settings page it opens.
#include <string>

#include "Vazadar/VazadarApp/Status/LivePermissionKind.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

struct LivePermissionIssue {
    LivePermissionKind kind = LivePermissionKind::inputMonitoring;
    std::string message;
    std::string buttonTitle;
    URL settingsURL;

    bool operator==(const LivePermissionIssue&) const = default;
};

inline void hashInto(Hasher& h, const LivePermissionIssue& v) {
    h.combineAll(toString(v.kind), v.message, v.buttonTitle, v.settingsURL);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::LivePermissionIssue);
