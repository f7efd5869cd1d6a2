#include "VazadarUpdates/Release/UpdateReadyOffer.hpp"

#include "VazadarUpdates/Channel/UpdateChannel.hpp"

namespace vazadar {

std::expected<UpdateRelease, UpdateFailure> UpdateReadyOffer::prove(const std::string& envelope, const std::string& key,
                                                                    const std::string& currentVersion, const std::function<Date()>& clock) {
    return UpdateRelease::newerRelease(envelope, key, currentVersion, clock(), UpdateChannel::standard());
}

std::expected<UpdateReadyOffer, UpdateFailure> UpdateReadyOffer::make(std::string envelope, std::string key, std::string currentVersion,
                                                                      std::function<Date()> clock) {
    auto release = prove(envelope, key, currentVersion, clock);
    if (!release) return std::unexpected(release.error());
    return UpdateReadyOffer{std::move(envelope), std::move(*release), std::move(key), std::move(currentVersion), std::move(clock)};
}

std::expected<void, UpdateFailure> UpdateReadyOffer::validate() const {
    auto release = prove(envelope, key, currentVersion, clock);
    if (!release) return std::unexpected(release.error());
    return {};
}

std::expected<std::filesystem::path, UpdateFailure> UpdateReadyOffer::stage(
    const std::filesystem::path& installer, const UpdateWorkspace& workspace, const std::function<std::expected<void, UpdateFailure>()>& afterSnapshot,
    const std::function<std::expected<void, UpdateFailure>(const std::filesystem::path&)>& handOff) const {
    if (auto valid = validate(); !valid) return std::unexpected(valid.error());
    auto snapshot = workspace.makeImmutableSnapshot(installer, release);
    if (!snapshot) return std::unexpected(snapshot.error());
    auto checked = [&]() -> std::expected<void, UpdateFailure> {
        if (auto after = afterSnapshot(); !after) return after;
        if (auto valid = validate(); !valid) return valid;
        return workspace.validateSnapshot(*snapshot);
    }();
    if (!checked) {
        (void)workspace.removeSnapshot(*snapshot);
        return std::unexpected(checked.error());
    }
    if (auto handed = handOff(*snapshot); !handed) return std::unexpected(handed.error());
    return *snapshot;
}

}  // namespace vazadar
