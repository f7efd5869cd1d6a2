#pragma once
// The content of "confirmed-phones.json": the phones the user confirmed on this computer and
// the keys the user refused, for one account owner.
#include <string_view>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

enum class PinSource {
    // The user confirmed the phone on this computer.
    confirmed,
    // Taken over once from the cached list of an installation without confirmation.
    migrated,
};

template <>
struct RawValueNames<PinSource> {
    static constexpr std::string_view typeName = "PinSource";
    static constexpr RawValueTable<PinSource, 2> table{{
        {PinSource::confirmed, "confirmed"},
        {PinSource::migrated, "migrated"},
    }};
};

// A confirmed phone, bound to its key.
struct ConfirmedPin {
    std::string id;
    std::string publicKey;
    Date confirmedAt;
    PinSource source = PinSource::confirmed;

    bool operator==(const ConfirmedPin&) const = default;
};

// A refused key, with the phone id it had then.
struct DeniedEntry {
    std::string id;
    std::string publicKey;
    Date at;

    bool operator==(const DeniedEntry&) const = default;
};

struct ConfirmedSaved {
    // The empty text when the decisions were taken without a signed-in owner.
    std::string owner;
    std::vector<ConfirmedPin> pins;
    std::vector<DeniedEntry> denied;
    // The user still has to be told about migrated phones.
    bool noticePending = false;

    bool operator==(const ConfirmedSaved&) const = default;
};

JSON toJSON(const ConfirmedPin& pin);
JSON toJSON(const DeniedEntry& entry);
JSON toJSON(const ConfirmedSaved& saved);
DecodeResult<ConfirmedPin> fromJSON(const JSONIn& in, JSONTag<ConfirmedPin>);
DecodeResult<DeniedEntry> fromJSON(const JSONIn& in, JSONTag<DeniedEntry>);
DecodeResult<ConfirmedSaved> fromJSON(const JSONIn& in, JSONTag<ConfirmedSaved>);

}  // namespace vazadar
