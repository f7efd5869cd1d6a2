#include "VazadarSessions/Sources/Adapter/AdapterRegistration.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterFieldRules.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterIconNormalizer.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar {

namespace {

namespace R = AdapterFieldRules;

const JSONValue* member(const JSONValue::Object& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

std::vector<std::string> sortedKeys(const JSONValue::Object& object) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : object) keys.push_back(key);
    std::ranges::sort(keys);
    return keys;
}

void warnUnknown(const JSONValue::Object& object, const std::set<std::string>& known, const std::string& prefix,
                 std::vector<std::string>& warnings) {
    for (const auto& key : sortedKeys(object)) {
        if (known.contains(key)) continue;
        auto shown = R::sanitizedText(prefix + std::string(unicode::prefixGraphemes(key, 64)), false);
        warnings.push_back("unknown field '" + shown + "' ignored");
    }
}

std::string firstCharacters(const std::string& text, size_t n) { return std::string(unicode::prefixGraphemes(text, n)); }

std::optional<uint32_t> hexColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (char c : text.substr(1)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

AdapterPaletteSpec decodePalette(const JSONValue* value, std::vector<std::string>& warnings) {
    const auto* object = value ? value->objectValue() : nullptr;
    if (!object) throw invalidField("palette", ": an object with baseHue is required");
    warnUnknown(*object, {"baseHue", "chroma", "lightness", "attentionHue", "states"}, "palette.", warnings);
    AdapterPaletteSpec palette;
    const auto* baseHue = member(*object, "baseHue");
    if (!baseHue) throw invalidField("palette.baseHue", ": required");
    palette.baseHue = *R::number(baseHue, "palette.baseHue", 0, std::nullopt, 360);
    palette.chroma = R::number(member(*object, "chroma"), "palette.chroma", 0.5, 1.3).value_or(1.0);
    palette.lightness = R::number(member(*object, "lightness"), "palette.lightness", -0.05, 0.05).value_or(0);
    palette.attentionHue = R::number(member(*object, "attentionHue"), "palette.attentionHue", 0, std::nullopt, 360);
    const auto* states = member(*object, "states");
    if (states && !states->isNull()) {
        const auto* entries = states->objectValue();
        if (!entries || entries->empty()) throw invalidField("palette.states", ": a non-empty object is required");
        std::map<SessionActivity, uint32_t> colours;
        for (const auto& key : sortedKeys(*entries)) {
            auto activity = R::activityNamed(key);
            auto text = entries->at(key).stringValue();
            auto colour = text ? hexColour(*text) : std::nullopt;
            if (!activity || *activity == SessionActivity::empty || *activity == SessionActivity::error || !colour)
                throw invalidField("palette.states." + key, ": a supported state with a #rrggbb colour is required");
            colours[*activity] = *colour;
            if (auto hue = AdapterPaletteSpec::hueNearErrorHue(*colour))
                warnings.push_back(fmt::format(
                    "state '{}' hue {:.1f} is within 15° of the error hue (30.9°), so it can be hard to tell apart from Error", key,
                    *hue));
        }
        palette.states = std::move(colours);
    }
    return palette;
}

std::optional<AdapterIconSpec> decodeIcon(const JSONValue* value, std::vector<std::string>& warnings,
                                          const AdapterRegistration::InstalledCheck& isInstalled) {
    if (!value || value->isNull()) return std::nullopt;
    const auto* object = value->objectValue();
    if (!object || (!member(*object, "png") && !member(*object, "appBundleId")))
        throw invalidField("icon", ": png or appBundleId is required");
    warnUnknown(*object, {"png", "appBundleId"}, "icon.", warnings);
    AdapterIconSpec icon;
    if (const auto* png = member(*object, "png")) {
        auto text = png->stringValue();
        if (!text) throw invalidField("icon.png", ": base64 PNG text is required");
        auto normalized = AdapterIconNormalizer::normalize(*text);
        if (!normalized) throw adapterFailure(422, normalized.error().code, "icon.png", "icon.png");
        icon.png28 = std::move(normalized->png28);
        icon.png56 = std::move(normalized->png56);
        icon.pngSHA256 = std::move(normalized->pngSHA256);
    }
    if (auto bundle = R::string(member(*object, "appBundleId"), "icon.appBundleId", 3, 128)) {
        if (!R::isReverseDNSBundleID(*bundle))
            throw invalidField("icon.appBundleId", ": a reverse-DNS bundle identifier is required");
        if (!isInstalled(*bundle))
            warnings.push_back("icon.appBundleId '" + *bundle + "' is not installed on this computer; using the fallback icon");
        icon.appBundleID = std::move(bundle);
    }
    return icon;
}

AgentGlyph decodeGlyph(const JSONValue* value, const std::string& name, std::vector<std::string>& warnings) {
    AgentGlyph glyph{.symbol = std::nullopt, .monogram = firstCharacters(name, 2)};
    if (!value) return glyph;
    const auto* object = value->objectValue();
    if (!object || object->empty()) throw invalidField("glyph", ": an object with symbol or monogram");
    warnUnknown(*object, {"symbol", "monogram"}, "glyph.", warnings);
    if (auto symbol = R::string(member(*object, "symbol"), "glyph.symbol", 1, 64)) {
        bool ok = std::ranges::all_of(*symbol, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'; });
        if (!ok) throw invalidField("glyph.symbol", ": a-z 0-9 and dots only");
        glyph.symbol = std::move(symbol);
    }
    if (auto monogram = R::visibleText(member(*object, "monogram"), "glyph.monogram", 1, 2)) glyph.monogram = *monogram;
    return glyph;
}

std::vector<std::string> decodeSchemes(const JSONValue* value) {
    if (!value) return {};
    const auto* array = value->arrayValue();
    if (!array || array->size() > 4) throw invalidField("urlSchemes", ": at most 4 schemes");
    std::vector<std::string> schemes;
    for (const auto& element : *array) {
        auto text = element.stringValue();
        if (!text || !R::isValidURLScheme(*text) || AdapterRegistration::isBlockedScheme(std::string(*text)) ||
            std::ranges::find(schemes, *text) != schemes.end())
            throw invalidField("urlSchemes", ": lowercase, unique, not file/javascript/data/vazadar");
        schemes.emplace_back(*text);
    }
    return schemes;
}

AgentCapabilities decodeCapabilities(const JSONValue* value, bool hasSchemes) {
    uint32_t raw = 0x1 | 0x2 | 0x8 | 0x10 | (hasSchemes ? 0x4 : 0);
    if (!value) return AgentCapabilities(raw);
    const auto* array = value->arrayValue();
    if (!array || array->size() > 3) throw invalidField("capabilities", ": up to three names");
    std::set<std::string> seen;
    for (const auto& element : *array) {
        auto text = element.stringValue();
        if (!text || !seen.insert(std::string(*text)).second) throw invalidField("capabilities", ": unique names required");
        if (*text == "tap") raw |= AgentCapabilities::tap.rawValue;
        else if (*text == "approvals") raw |= AgentCapabilities::approvals.rawValue;
        else if (*text == "questions") raw |= AgentCapabilities::questions.rawValue;
        else throw adapterFailure(422, "invalid_field", "unknown capability", "capabilities");
    }
    return AgentCapabilities(raw);
}

}  // namespace

bool AdapterRegistration::isBlockedScheme(const std::string& scheme) {
    std::string lower = scheme;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "file" || lower == "javascript" || lower == "data" || lower == "vazadar" ||
           lower == "x-apple.systempreferences";
}

bool AdapterRegistration::hasDesktopEntry(const std::string& appID) {
    namespace fs = std::filesystem;
    std::vector<fs::path> roots;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome) roots.emplace_back(dataHome);
    else if (home && *home) roots.push_back(fs::path(home) / ".local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream dirs(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty()) roots.emplace_back(dir);
    std::error_code ec;
    for (const auto& root : roots)
        if (fs::is_regular_file(root / "applications" / (appID + ".desktop"), ec)) return true;
    return false;
}

AdapterRegistration AdapterRegistration::decode(const JSONValue::Object& body, const AgentKind& id) {
    return decode(body, id, &AdapterRegistration::hasDesktopEntry);
}

AdapterRegistration AdapterRegistration::decode(const JSONValue::Object& body, const AgentKind& id,
                                                const InstalledCheck& isInstalled) {
    AdapterRegistration r;
    warnUnknown(body,
                {"name", "shortName", "palette", "glyph", "version", "homepage", "urlSchemes", "capabilities", "tapBehavior", "icon"},
                "", r.warnings);
    auto& d = r.descriptor;
    d.id = id;
    d.origin = AgentOrigin::external;
    d.displayName = *R::visibleText(member(body, "name"), "name", 1, 32, true);
    d.shortName = R::visibleText(member(body, "shortName"), "shortName", 1, 12).value_or(firstCharacters(d.displayName, 12));
    d.palette = decodePalette(member(body, "palette"), r.warnings);
    r.icon = decodeIcon(member(body, "icon"), r.warnings, isInstalled);
    d.glyph = decodeGlyph(member(body, "glyph"), d.displayName, r.warnings);
    d.version = R::visibleText(member(body, "version"), "version", 0, 32).value_or("");
    if (auto homepage = R::string(member(body, "homepage"), "homepage", 1, 512)) {
        auto url = homepage->starts_with("https://") ? URL::fromString(*homepage) : std::nullopt;
        if (!url || homepage->size() <= 8 || homepage->find_first_of("/?#", 8) == 8) throw invalidField("homepage", ": an https:// URL");
        d.homepage = url;
    }
    r.urlSchemes = decodeSchemes(member(body, "urlSchemes"));
    d.capabilities = decodeCapabilities(member(body, "capabilities"), !r.urlSchemes.empty());
    if (auto behavior = R::string(member(body, "tapBehavior"), "tapBehavior", 1, 16)) {
        bool known = *behavior == "alsoOpen" || *behavior == "eventOnly";
        if (!known || !d.capabilities.contains(AgentCapabilities::tap))
            throw invalidField("tapBehavior", " requires tap capability and alsoOpen/eventOnly");
        if (*behavior == "eventOnly") d.capabilities = d.capabilities.unionWith(AgentCapabilities::tapEventOnly);
    }
    return r;
}

}  // namespace vazadar
