#pragma once
// The signed status that selected a downloaded release, re-proved against the clock (still
// fresh, still naming a newer release) whenever the release is about to be acted on.
#include <expected>
#include <functional>
#include <string>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"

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

private:
    static std::expected<UpdateRelease, UpdateFailure> prove(const std::string& envelope, const std::string& key,
                                                             const std::string& currentVersion, const std::function<Date()>& clock);
};

}  // namespace vazadar
