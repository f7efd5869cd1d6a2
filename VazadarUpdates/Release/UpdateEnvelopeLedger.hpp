#pragma once
// The last signed status the updater accepted: an older status, or another one claiming the
// same moment of issue, is refused, so a replayed status can never roll the updater back.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarUpdates/State/UpdateFailure.hpp"
#include "VazadarUpdates/Status/BetaStatusDocument.hpp"

namespace vazadar {

class PreferencesStore;

struct UpdateEnvelopeLedger {
    std::function<std::optional<std::string>()> read;
    std::function<std::expected<void, UpdateFailure>(std::string_view)> write;

    // The data value under `key` in the store.
    static UpdateEnvelopeLedger preferences(PreferencesStore& store, std::string key);

    // The fresh document when the envelope may be acted on; stored when it is newer.
    std::expected<BetaStatusDocument, UpdateFailure> accept(std::string_view envelope, std::string_view publicKey, Date now) const;
};

}  // namespace vazadar
