#pragma once
// The signed status that selected a downloaded release, re-proved against the clock (still
// fresh, still naming a newer release) whenever the release is about to be acted on.
#include <expected>
#include <functional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

namespace vazadar {

struct UpdateReadyOffer {
    std::string envelope;
    UpdateRelease release;
    // 32 raw bytes.
    std::string key;
    std::string currentVersion;
    std::function<Date()> clock;

    // Fails unless the envelope is fresh and names a newer release now.
    static std::expected<UpdateReadyOffer, UpdateFailure> make(std::string envelope, std::string key, std::string currentVersion,
                                                               std::function<Date()> clock);
    // The same proof at the clock's current time.
    std::expected<void, UpdateFailure> validate() const;
    // Proves the offer, makes the immutable snapshot, runs `afterSnapshot`, proves again and
    // checks the snapshot (removing it when any of that fails), then hands it to `handOff`
    // (a failing hand-off leaves it for the caller). Returns the snapshot.
    std::expected<std::filesystem::path, UpdateFailure> stage(
        const std::filesystem::path& installer, const UpdateWorkspace& workspace,
        const std::function<std::expected<void, UpdateFailure>()>& afterSnapshot,
        const std::function<std::expected<void, UpdateFailure>(const std::filesystem::path&)>& handOff) const;

private:
    static std::expected<UpdateRelease, UpdateFailure> prove(const std::string& envelope, const std::string& key,
                                                             const std::string& currentVersion, const std::function<Date()>& clock);
};

}  // namespace vazadar
