#include "VazadarServiceHost/Spawn/SpawnDispatchAction.hpp"

#include <array>

namespace vazadar {

std::optional<SpawnDispatchAction> SpawnDispatchAction::decode(const JSONValue& value) {
    const JSONValue::Object* members = value.objectValue();
    static constexpr std::array<const char*, 6> names{"action_id",  "run_id",       "attempt_id",
                                                      "operation", "policy_epoch", "authorization_binding"};
    if (!members || members->size() != names.size()) return std::nullopt;
    std::array<std::string, 6> texts;
    for (size_t i = 0; i < names.size(); ++i) {
        const JSONValue* member = value.member(names[i]);
        auto text = member ? member->stringValue() : std::nullopt;
        if (!text || text->empty()) return std::nullopt;
        texts[i] = std::string(*text);
    }
    if (texts[3] != "start" && texts[3] != "abort") return std::nullopt;
    return SpawnDispatchAction{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
}

}  // namespace vazadar
