#pragma once
// Texts that name what a key and the whole pad show. Two layouts with the same identity show
// the same thing; consumers only ever compare identities for equality.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"

namespace vazadar {

// "%", "|", ":", the double quote and ")" written as percent escapes, "%" first.
std::string escapeIdentityPart(std::string_view part);
std::string padModeIdentity(const PadMode& mode);
// A compact JSON array of the escaped strings, "/" written as "\/".
std::string identityList(const std::vector<std::string>& parts);
std::string keyIdentity(const KeyContent& content);
std::string topicIdentity(std::string_view topicID);
std::string padLayoutIdentity(const PadLayout& layout, const std::optional<TopicPresentation>& topics);

}  // namespace vazadar
