#include "VazadarUpdates/Status/BetaStatusDocument.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

std::optional<EnterpriseRelease> lenientRelease(const JSONIn& section, std::string_view key) {
    auto member = section.memberIfPresent(key);
    if (!member || !*member || !(*member)->isObject()) return std::nullopt;
    const JSONIn& in = **member;
    auto latestVersion = in.decode<std::string>("latest-version");
    auto file = in.decode<std::string>("file");
    auto sha256 = in.decode<std::string>("sha256");
    auto size = in.decode<int64_t>("size");
    auto releasedAt = in.decodeIfPresent<std::string>("released-at");
    if (!latestVersion || !file || !sha256 || !size || !releasedAt) return std::nullopt;
    return EnterpriseRelease{*latestVersion, *file, *sha256, *size, *releasedAt};
}

std::optional<EnterpriseSection> lenientSection(const JSONIn& in) {
    auto member = in.memberIfPresent("enterprise");
    if (!member || !*member) return std::nullopt;
    if (!(*member)->isObject()) return EnterpriseSection{};
    return EnterpriseSection{lenientRelease(**member, "mac"), lenientRelease(**member, "windows")};
}

JSON releaseJSON(const EnterpriseRelease& release) {
    return JSONObjectOut()
        .put("latest-version", release.latestVersion)
        .put("file", release.file)
        .put("sha256", release.sha256)
        .put("size", release.size)
        .putIfPresent("released-at", release.releasedAt)
        .take();
}

}  // namespace

JSON toJSON(const BetaStatusDocument& d) {
    JSONObjectOut out;
    out.put("v", d.version)
        .put("channel", d.channel)
        .put("state", std::string(d.state == BetaServerState::active ? "active" : "update_required"))
        .putIfPresent("message", d.message)
        .putIfPresent("downloadURL", d.downloadURL)
        .putIfPresent("releaseSHA256", d.releaseSHA256)
        .putIfPresent("releaseSize", d.releaseSize)
        .put("issuedAt", d.issuedAt)
        .putIfPresent("notAfter", d.notAfter)
        .putIfPresent("latestVersion", d.latestVersion)
        .putIfPresent("latestReleasedAt", d.latestReleasedAt)
        .putIfPresent("previousVersion", d.previousVersion)
        .putIfPresent("withdrawnVersions", d.withdrawnVersions);
    JSON json = out.take();
    if (d.enterprise) {
        JSON section = JSON::object();
        if (d.enterprise->mac) section["mac"] = releaseJSON(*d.enterprise->mac);
        if (d.enterprise->windows) section["windows"] = releaseJSON(*d.enterprise->windows);
        json["enterprise"] = std::move(section);
    }
    return json;
}

DecodeResult<BetaStatusDocument> fromJSON(const JSONIn& in, JSONTag<BetaStatusDocument>) {
    if (!in.isObject()) return std::unexpected(in.typeMismatch("Dictionary<String, Any>"));
    BetaStatusDocument d;
    auto fail = [](const DecodeError& error) { return std::unexpected(error); };
    auto version = in.decode<int64_t>("v");
    if (!version) return fail(version.error());
    auto channel = in.decode<std::string>("channel");
    if (!channel) return fail(channel.error());
    auto state = in.decode<std::string>("state");
    if (!state) return fail(state.error());
    if (*state == "active") d.state = BetaServerState::active;
    else if (*state == "update_required") d.state = BetaServerState::updateRequired;
    else return fail(in.corrupted("Cannot initialize BetaServerState from invalid String value " + *state));
    auto issuedAt = in.decode<int64_t>("issuedAt");
    if (!issuedAt) return fail(issuedAt.error());
    d.version = *version;
    d.channel = std::move(*channel);
    d.issuedAt = *issuedAt;

    std::optional<DecodeError> failure;
    auto optional = [&]<class T>(std::optional<T>& field, std::string_view key) {
        if (failure) return;
        auto value = in.decodeIfPresent<T>(key);
        if (!value) failure = value.error();
        else field = std::move(*value);
    };
    optional(d.message, "message");
    optional(d.downloadURL, "downloadURL");
    optional(d.releaseSHA256, "releaseSHA256");
    optional(d.releaseSize, "releaseSize");
    optional(d.notAfter, "notAfter");
    optional(d.latestVersion, "latestVersion");
    optional(d.latestReleasedAt, "latestReleasedAt");
    optional(d.previousVersion, "previousVersion");
    optional(d.withdrawnVersions, "withdrawnVersions");
    if (failure) return fail(*failure);
    d.enterprise = lenientSection(in);
    return d;
}

}  // namespace vazadar
