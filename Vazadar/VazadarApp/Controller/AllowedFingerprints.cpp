#include "Vazadar/VazadarApp/Controller/AllowedFingerprints.hpp"

#include "Vazadar/VazadarApp/Controller/AppHostLookups.hpp"

namespace vazadar {

AllowedFingerprints::Outcome AllowedFingerprints::remember(const std::vector<ExternalAdapterAllowance>& adapters,
                                                           const AppPrefs& prefs) {
    auto stored = prefs.allowedExternalFingerprints();
    Outcome outcome;
    for (const auto& adapter : adapters) {
        if (!adapter.allowed || adapter.fingerprint.empty()) continue;
        auto it = stored.find(adapter.kind.rawValue);
        if (it == stored.end()) {
            stored.emplace(adapter.kind.rawValue, adapter.fingerprint);
            outcome.stored = true;
        } else if (it->second != adapter.fingerprint) {
            outcome.changed.push_back(adapter.kind);
        }
    }
    if (outcome.stored) saveAllowedExternalFingerprints(stored, *prefs.defaults);
    return outcome;
}

}  // namespace vazadar
