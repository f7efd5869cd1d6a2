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

}  // namespace vazadar
