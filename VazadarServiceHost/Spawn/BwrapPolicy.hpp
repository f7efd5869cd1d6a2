#pragma once
// The bubblewrap form of a run's sandbox: only what the profile allows is mounted at all, so
// the services folder and the real home are simply absent; the workspace is read-only unless
// the variant implements.
#include <expected>
#include <string>
#include <vector>

#include "VazadarServiceHost/Spawn/SandboxProfile.hpp"

namespace vazadar::BwrapPolicy {

struct BwrapPolicyError {
    std::string path;
    bool operator==(const BwrapPolicyError&) const = default;
    std::string description() const { return "sandbox refuses to mount " + path + ": it would expose the services folder or a denied folder"; }
};

// Mounted read-only from the host as they are: the system runtime and its configuration.
extern const std::vector<std::string> systemRoots;
// The merged-/usr links, recreated as links (or mounted read-only where they are folders).
extern const std::vector<std::string> mergedUsrLinks;

// The options for bwrap before "--": refused when any mounted path lies inside the services
// folder or holds a denied folder.
std::expected<std::vector<std::string>, BwrapPolicyError> arguments(SandboxProfile::Variant variant, const SandboxProfile::Roots& roots,
                                                                    const std::string& servicesDirectory);

}  // namespace vazadar::BwrapPolicy
