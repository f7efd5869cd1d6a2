#include "VazadarPhonePad/RelayNet/PadCapabilities.hpp"

#include "VazadarPhonePad/Wire/PadJSON.hpp"

namespace vazadar {

std::optional<PadCapabilities> PadCapabilities::fromJSON(const JSONValue& object) {
    PadCapabilities capabilities;
    for (auto [key, level] : {std::pair{"relay", &capabilities.relay}, std::pair{"approve", &capabilities.approve},
                              std::pair{"lanAnswer", &capabilities.lanAnswer}}) {
        const JSONValue* value = object.member(key);
        if (!value) continue;
        const auto number = PadJSON::unsignedInteger(value);
        if (!number || *number == 0) return std::nullopt;
        *level = static_cast<int64_t>(*number);
    }
    return capabilities;
}

JSONValue::Object PadCapabilities::jsonObject() const {
    JSONValue::Object object;
    if (relay) object.emplace("relay", *relay);
    if (approve) object.emplace("approve", *approve);
    if (lanAnswer) object.emplace("lanAnswer", *lanAnswer);
    return object;
}

bool PadCapabilities::supportsRelay() const { return relay == 1; }
bool PadCapabilities::supportsApprove() const { return approve && *approve > 0; }
bool PadCapabilities::supportsLanAnswer() const { return lanAnswer == 1; }

}  // namespace vazadar
