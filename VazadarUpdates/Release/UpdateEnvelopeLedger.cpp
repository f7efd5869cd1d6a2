#include "VazadarUpdates/Release/UpdateEnvelopeLedger.hpp"

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"
#include "VazadarUpdates/Status/BetaStatusCodec.hpp"

namespace vazadar {

UpdateEnvelopeLedger UpdateEnvelopeLedger::preferences(PreferencesStore& store, std::string key) {
    return UpdateEnvelopeLedger{
        [&store, key] { return store.data(key); },
        [&store, key](std::string_view bytes) -> std::expected<void, UpdateFailure> {
            if (!store.setData(key, bytes)) return std::unexpected(SystemFailure{"preferences", 0});
            return {};
        },
    };
}

std::expected<BetaStatusDocument, UpdateFailure> UpdateEnvelopeLedger::accept(std::string_view envelope, std::string_view publicKey,
                                                                               Date now) const {
    auto fresh = UpdateRelease::freshStatus(envelope, publicKey, now);
    if (!fresh) return std::unexpected(fresh.error());
    auto store = [&]() -> std::expected<BetaStatusDocument, UpdateFailure> {
        if (auto written = write(envelope); !written) return std::unexpected(written.error());
        return std::move(*fresh);
    };
    const auto stored = read();
    if (!stored) return store();
    auto previous = BetaStatusCodec::decode(*stored, publicKey);
    if (!previous) {
        // A stored status that no longer verifies (a rotated key) would refuse every later
        // check; the fresh, verified one takes its place.
        AppLog::log("update: dropped the stored status (" + previous.error().description() + ")");
        return store();
    }
    if (fresh->issuedAt < previous->issuedAt) return std::unexpected(UpdateError::of(UpdateError::Kind::replayedStatus));
    if (fresh->issuedAt > previous->issuedAt) return store();
    if (*fresh == *previous) return std::move(*previous);
    return std::unexpected(UpdateError::of(UpdateError::Kind::conflictingStatus));
}

}  // namespace vazadar
