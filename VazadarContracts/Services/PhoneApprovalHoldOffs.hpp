#pragma once
// How long new phone approvals stay held off.
#include <map>
#include <optional>
#include <string>

namespace vazadar {

struct PhoneApprovalHoldOffs {
    std::map<std::string, double> perPublicKey;  // remaining seconds
    std::optional<double> globalLimit;           // remaining seconds
    bool noLimit = false;

    bool operator==(const PhoneApprovalHoldOffs&) const = default;
};

}  // namespace vazadar
