#pragma once
// Which signed trees may replace the installed one. A tree's requirement is the text
// `identifier "<id>" and key "<base64 public key>"` of the identifier in META/app.json and the
// key that signed its manifest: with the build's release key it is the release form, with any
// other key the pinned form. Both are stable for an accepted identifier; a pinned tree accepts
// replacements signed by the same key or by the release key.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarUpdates/State/UpdateFailure.hpp"

namespace vazadar {

class UpdateSigningIdentity {
public:
    UpdateSigningIdentity() = delete;

    enum class RequirementClassification { stable, differentSigningIdentity, adHocOrUnsigned };

    static std::vector<std::string> acceptedIdentifiers();
    static std::string requirementText(std::string_view identifier, std::string_view keyBase64);
    // The release form for `identifier`; nothing when the build carries no release key.
    static std::optional<std::string> releaseRequirement(std::string_view identifier);

    // The requirement data of the running install (the prefix of /proc/self/exe).
    static std::expected<std::string, UpdateFailure> running();
    static std::expected<std::string, UpdateFailure> requirement(const std::filesystem::path& appRoot);
    static std::expected<void, UpdateFailure> verifyReplacement(const std::filesystem::path& appRoot, std::string_view requirement);
    static RequirementClassification classify(std::string_view requirement, bool signedTree);

    static bool isStable(std::string_view text);
    static std::optional<std::string> pinnedLeafIdentifier(std::string_view text);
    static bool mentionsSigner(std::string_view text);
    static std::vector<std::string> acceptedRequirements(std::string_view text);
    // The tree names a signing key.
    static bool hasCertificates(const std::filesystem::path& appRoot);

    // The install prefix of an executable at <prefix>/bin/<name> or <prefix>/libexec/vazadar/<name>.
    static std::optional<std::filesystem::path> installPrefix(const std::filesystem::path& executable);
};

}  // namespace vazadar
