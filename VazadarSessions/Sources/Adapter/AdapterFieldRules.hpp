#pragma once
// The validators every scalar of an adapter document passes. A missing member is passed as
// nullptr; null is a value of its own and fails every rule. Refusals are thrown as
// AdapterFailure 422 "invalid_field" naming the field. Lengths of strings count Unicode
// scalars; identifier lengths count UTF-8 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::AdapterFieldRules {

// Drops bidirectional formatting marks and turns control characters into spaces (tab and
// line feed kept when `allowNewlines`).
std::string sanitizedText(std::string_view text, bool allowNewlines);

// A string of min to max scalars, unchanged.
std::optional<std::string> string(const JSONValue* value, const std::string& field, int64_t min, int64_t max,
                                  bool required = false);
// A string, cleaned, of min to max scalars holding something visible when min is at least 1.
std::optional<std::string> visibleText(const JSONValue* value, const std::string& field, int64_t min, int64_t max,
                                       bool required = false, bool allowNewlines = false);
std::optional<bool> boolean(const JSONValue* value, const std::string& field);
// A finite number from `min` up to `max` inclusive, or below `below`; give exactly one bound.
std::optional<double> number(const JSONValue* value, const std::string& field, double min, std::optional<double> max,
                             std::optional<double> below = std::nullopt);
// A finite number without fraction from min to max.
std::optional<int64_t> integer(const JSONValue* value, const std::string& field, int64_t min, int64_t max);
// 1 to 128 bytes of A-Z a-z 0-9 . _ : -
std::string identifier(std::string_view text, const std::string& field);
// A string of 1 to 64 bytes of A-Z a-z 0-9 . _ -
std::string shortIdentifier(const JSONValue* value, const std::string& field);

// Exact raw names.
std::optional<SessionActivity> activityNamed(std::string_view name);
std::optional<ToolKind> toolKindNamed(std::string_view name);

// The tail of at most `maxBytes` UTF-8 bytes, never splitting a scalar.
std::string utf8Suffix(std::string_view text, size_t maxBytes);

// 3 to 128 bytes of A-Z a-z 0-9 . - in at least two non-empty dot-separated parts.
bool isReverseDNSBundleID(std::string_view text);
// 1 to 32 bytes: a-z, then a-z 0-9 + - .
bool isValidURLScheme(std::string_view text);

// A real bound as messages write it: shortest round-trip form with a fraction (0.0, 0.5, -0.05).
std::string numberText(double value);

}  // namespace vazadar::AdapterFieldRules
