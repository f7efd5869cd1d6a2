#pragma once
// What the user decided about outside adapters, as one value: the kinds allowed and denied,
// the fingerprint each allowance was given for, and the hues chosen for them. The tracker and
// the adapter API are handed the same value, so both judge a registration alike.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

struct ExternalAdapterPolicy {
    std::set<std::string> allowed;
    std::set<std::string> denied;
    std::map<std::string, double> hues;                 // each in 0..<360
    std::map<std::string, std::string> approved;        // kind: fingerprint, neither empty
    bool operator==(const ExternalAdapterPolicy&) const = default;

    static ExternalAdapterPolicy read(const AppPrefs& prefs);
    // Records the user's allow or deny of `kind`. An allowance keeps `fingerprint`; without one
    // (or on a deny) no fingerprint is kept, so the adapter is asked about again.
    static void decide(const AppPrefs& prefs, const std::string& kind, bool allow,
                       const std::optional<std::string>& fingerprint);
};

}  // namespace vazadar
