#pragma once
// The rules a config.json must meet for ZCode to read it; the first broken rule's message.
#include <expected>

#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"

namespace vazadar::ZCodeConfig {

std::expected<void, FormatError> validate(const Node& root);
// A JSON number that reads as a finite double above zero.
bool isPositiveNumber(const Node& node);

}  // namespace vazadar::ZCodeConfig
