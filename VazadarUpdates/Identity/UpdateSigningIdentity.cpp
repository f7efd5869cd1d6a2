#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"

#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarUpdates/Channel/ReleasePublicKey.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Identity/AppInfo.hpp"
#include "VazadarUpdates/Identity/CodeManifest.hpp"

namespace vazadar {

namespace {

using Kind = UpdateError::Kind;

struct ParsedRequirement {
    std::string identifier;
    std::string keyBase64;
};

// `identifier "<id>" and key "<key>"` with no quotation mark inside either part.
std::optional<ParsedRequirement> parse(std::string_view text) {
    constexpr std::string_view head = "identifier \"";
    constexpr std::string_view middle = "\" and key \"";
    if (!text.starts_with(head) || !text.ends_with("\"")) return std::nullopt;
    text.remove_prefix(head.size());
    text.remove_suffix(1);
    const size_t split = text.find(middle);
    if (split == std::string_view::npos) return std::nullopt;
    ParsedRequirement parsed{std::string(text.substr(0, split)), std::string(text.substr(split + middle.size()))};
    if (parsed.identifier.find('"') != std::string::npos || parsed.keyBase64.find('"') != std::string::npos) return std::nullopt;
    return parsed;
}

bool isKeyText(std::string_view key) {
    const auto raw = base64Decode(key);
    return raw && raw->size() == 32;
}

UpdateError identityError(const std::filesystem::path& appRoot) {
    return UpdateError::of(UpdateSigningIdentity::hasCertificates(appRoot) ? Kind::differentSigningIdentity : Kind::unstableIdentity);
}

// The tree carries the requirement's identifier and verifies under its key.
bool validates(const std::filesystem::path& appRoot, std::string_view requirement) {
    const auto parsed = parse(requirement);
    if (!parsed) return false;
    const auto key = base64Decode(parsed->keyBase64);
    const auto info = AppInfo::read(appRoot);
    if (!key || !info || info->identifier != parsed->identifier) return false;
    return CodeManifest::verify(appRoot, *key).has_value();
}

}  // namespace

std::vector<std::string> UpdateSigningIdentity::acceptedIdentifiers() {
    std::vector<std::string> identifiers{VazadarVariant::bundleIdentifier()};
    if (UpdateChannel::standard().bundleIdentifier != identifiers.front()) identifiers.push_back(UpdateChannel::standard().bundleIdentifier);
    return identifiers;
}

std::string UpdateSigningIdentity::requirementText(std::string_view identifier, std::string_view keyBase64) {
    return "identifier \"" + std::string(identifier) + "\" and key \"" + std::string(keyBase64) + "\"";
}

std::optional<std::string> UpdateSigningIdentity::releaseRequirement(std::string_view identifier) {
    if (!isKeyText(ReleasePublicKey::base64())) return std::nullopt;
    return requirementText(identifier, ReleasePublicKey::base64());
}

std::optional<std::string> UpdateSigningIdentity::pinnedLeafIdentifier(std::string_view text) {
    const auto parsed = parse(text);
    if (!parsed || !isKeyText(parsed->keyBase64) || parsed->keyBase64 == ReleasePublicKey::base64()) return std::nullopt;
    for (const auto& identifier : acceptedIdentifiers())
        if (parsed->identifier == identifier) return identifier;
    return std::nullopt;
}

bool UpdateSigningIdentity::isStable(std::string_view text) {
    for (const auto& identifier : acceptedIdentifiers())
        if (releaseRequirement(identifier) == text) return true;
    return pinnedLeafIdentifier(text).has_value();
}

bool UpdateSigningIdentity::mentionsSigner(std::string_view text) {
    bool names = false;
    for (const auto& identifier : acceptedIdentifiers())
        if (text.find("identifier \"" + identifier + "\"") != std::string_view::npos) names = true;
    return names && text.find("key \"") != std::string_view::npos;
}

std::vector<std::string> UpdateSigningIdentity::acceptedRequirements(std::string_view text) {
    if (!isStable(text)) return {};
    std::vector<std::string> accepted{std::string(text)};
    if (const auto identifier = pinnedLeafIdentifier(text))
        if (auto release = releaseRequirement(*identifier)) accepted.push_back(std::move(*release));
    return accepted;
}

bool UpdateSigningIdentity::hasCertificates(const std::filesystem::path& appRoot) { return CodeManifest::signingKey(appRoot).has_value(); }

UpdateSigningIdentity::RequirementClassification UpdateSigningIdentity::classify(std::string_view requirement, bool signedTree) {
    if (isStable(requirement)) return RequirementClassification::stable;
    if (mentionsSigner(requirement) || signedTree) return RequirementClassification::differentSigningIdentity;
    return RequirementClassification::adHocOrUnsigned;
}

std::optional<std::filesystem::path> UpdateSigningIdentity::installPrefix(const std::filesystem::path& executable) {
    if (auto helperPrefix = AppPaths::helperInstallPrefix(executable)) return helperPrefix;
    const auto folder = executable.parent_path();
    if (folder.filename() == "bin") return folder.parent_path();
    return std::nullopt;
}

std::expected<std::string, UpdateFailure> UpdateSigningIdentity::running() {
    const auto executable = AppPaths::executable();
    const auto prefix = executable.empty() ? std::nullopt : installPrefix(executable);
    if (!prefix) return std::unexpected(UpdateError::of(Kind::unstableIdentity));
    return requirement(*prefix);
}

std::expected<std::string, UpdateFailure> UpdateSigningIdentity::requirement(const std::filesystem::path& appRoot) {
    const auto key = CodeManifest::signingKey(appRoot);
    const auto info = AppInfo::read(appRoot);
    if (!key || !info || !info->identifier) return std::unexpected(identityError(appRoot));
    const std::string text = requirementText(*info->identifier, *key);
    if (!isStable(text) || !validates(appRoot, text))
        return std::unexpected(mentionsSigner(text) ? UpdateError::of(Kind::differentSigningIdentity) : identityError(appRoot));
    return text;
}

std::expected<void, UpdateFailure> UpdateSigningIdentity::verifyReplacement(const std::filesystem::path& appRoot, std::string_view requirement) {
    if (!parse(requirement)) return std::unexpected(UpdateError::invalid("Cannot inspect the replacement signing identity"));
    if (!isStable(requirement))
        return std::unexpected(mentionsSigner(requirement) ? UpdateError::of(Kind::differentSigningIdentity) : identityError(appRoot));
    for (const auto& accepted : acceptedRequirements(requirement))
        if (validates(appRoot, accepted)) return {};
    return std::unexpected(identityError(appRoot));
}

}  // namespace vazadar
