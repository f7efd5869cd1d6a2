#include "Vazadar/VazadarApp/Controller/ExternalAdapterPolicy.hpp"

#include <vector>

#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

using Key = VazadarSettingsKey;

ExternalAdapterPolicy ExternalAdapterPolicy::read(const AppPrefs& prefs) {
    ExternalAdapterPolicy policy;
    policy.allowed = prefs.allowedExternalAgents();
    policy.denied = prefs.disabledAgents();
    policy.hues = prefs.agentHues();
    policy.approved = prefs.allowedExternalFingerprints();
    return policy;
}

void ExternalAdapterPolicy::decide(const AppPrefs& prefs, const std::string& kind, bool allow,
                                   const std::optional<std::string>& fingerprint) {
    auto allowed = prefs.allowedExternalAgents();
    auto denied = prefs.disabledAgents();
    if (allow) {
        allowed.insert(kind);
        denied.erase(kind);
    } else {
        denied.insert(kind);
        allowed.erase(kind);
    }
    // Sets iterate in ascending order: the arrays are written sorted.
    prefs.defaults->set(Key::allowedExternalAgents, nlohmann::json(std::vector<std::string>(allowed.begin(), allowed.end())));
    prefs.defaults->set(Key::disabledAgents, nlohmann::json(std::vector<std::string>(denied.begin(), denied.end())));
    auto fingerprints = prefs.allowedExternalFingerprints();
    if (allow && fingerprint && !fingerprint->empty()) fingerprints[kind] = *fingerprint;
    else fingerprints.erase(kind);
    prefs.defaults->set(Key::allowedExternalFingerprints, nlohmann::json(fingerprints));
}

}  // namespace vazadar
