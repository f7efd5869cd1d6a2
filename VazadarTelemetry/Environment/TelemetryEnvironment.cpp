#include "VazadarTelemetry/Environment/TelemetryEnvironment.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/Base/WholeStringPattern.hpp"

#ifndef VAZADAR_BUILD_NUMBER
#define VAZADAR_BUILD_NUMBER ""
#endif

namespace vazadar {

namespace {

constexpr std::string_view patternSource = "VazadarTelemetry/TelemetryEnvironment";
constexpr size_t systemFileLimit = 64 * 1024;

const WholeStringPattern& appVersionPattern() {
    static const WholeStringPattern pattern(R"(^\d+\.\d+\.\d+(-[a-z0-9.]{1,16})?$)", patternSource);
    return pattern;
}
const WholeStringPattern& osVersionPattern() {
    static const WholeStringPattern pattern(R"(^\d{2}\.\d{1,2}$)", patternSource);
    return pattern;
}
const WholeStringPattern& languagePattern() {
    static const WholeStringPattern pattern(R"(^[a-z]{2,3}$)", patternSource);
    return pattern;
}
const WholeStringPattern& buildNumberPattern() {
    static const WholeStringPattern pattern(R"(^\d{1,8}$)", patternSource);
    return pattern;
}

// The value of `key` in os-release text: KEY=value, the value maybe in single or double quotes.
std::optional<std::string> osReleaseValue(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
        std::string_view value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

// "major.minor" of a version made of decimal numbers joined by dots ("12", "12.5", "22.04",
// "3.19.1"); nothing for any other text.
std::optional<std::string> majorMinor(std::string_view version) {
    while (!version.empty() && (version.back() == '\n' || version.back() == ' ')) version.remove_suffix(1);
    if (version.empty()) return std::nullopt;
    uint64_t parts[2] = {0, 0};
    size_t count = 0;
    size_t at = 0;
    while (true) {
        uint64_t number = 0;
        const char* begin = version.data() + at;
        const char* end = version.data() + version.size();
        auto [next, error] = std::from_chars(begin, end, number);
        if (error != std::errc() || next == begin) return std::nullopt;
        if (count < 2) parts[count] = number;
        ++count;
        at = static_cast<size_t>(next - version.data());
        if (at == version.size()) break;
        if (version[at] != '.') return std::nullopt;
        ++at;
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]);
}

std::optional<std::string> readSystemFile(const char* path) {
    auto read = readBoundedRegularFile(path, systemFileLimit);
    if (!read) return std::nullopt;
    return std::move(read->bytes);
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::string TelemetryEnvironment::operatingSystemVersion(std::string_view osRelease, std::optional<std::string_view> debianVersion) {
    if (debianVersion && osReleaseValue(osRelease, "ID") == "debian") {
        if (auto version = majorMinor(*debianVersion)) return *version;
    }
    if (auto id = osReleaseValue(osRelease, "VERSION_ID")) {
        if (auto version = majorMinor(*id)) return *version;
    }
    return {};
}

std::string TelemetryEnvironment::preferredLanguage() {
    std::string_view identifier;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view value = environmentValue(name);
        if (std::string_view(name) == "LANGUAGE") value = value.substr(0, value.find(':'));
        if (!value.empty()) {
            identifier = value;
            break;
        }
    }
    std::string code(identifier.substr(0, identifier.find_first_of("_-.@")));
    for (char& c : code)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return languagePattern().matches(code) ? code : std::string(undeterminedLanguage);
}

TelemetryEnvironment TelemetryEnvironment::current(std::string appVersion, std::string build, bool developerBuild) {
    TelemetryEnvironment environment;
    environment.appVersion = std::move(appVersion);
    environment.build = std::move(build);
    environment.developerBuild = developerBuild;
    auto osRelease = readSystemFile("/etc/os-release");
    if (!osRelease) osRelease = readSystemFile("/usr/lib/os-release");
    const auto debianVersion = readSystemFile("/etc/debian_version");
    environment.osVersion = operatingSystemVersion(osRelease.value_or(""), debianVersion);
#if defined(__aarch64__)
    environment.arch = "arm64";
#elif defined(__x86_64__)
    environment.arch = "x86_64";
#else
    environment.arch = "unknown";
#endif
    environment.lang = preferredLanguage();
    return environment;
}

std::string TelemetryEnvironment::applicationBuild() {
    constexpr std::string_view configured = VAZADAR_BUILD_NUMBER;
    return configured.empty() ? std::string("dev") : std::string(configured);
}

bool TelemetryEnvironment::isValid() const {
    return appVersionPattern().matches(appVersion) && osVersionPattern().matches(osVersion) &&
           std::find(knownArchitectures.begin(), knownArchitectures.end(), arch) != knownArchitectures.end() &&
           languagePattern().matches(lang);
}

bool TelemetryEnvironment::isReleaseBuildNumber(std::string_view build) { return buildNumberPattern().matches(build); }

bool TelemetryEnvironment::isDeveloper(bool developerMode) const {
    return developerMode || developerBuild.value_or(false) || !isReleaseBuildNumber(build);
}

JSON toJSON(const TelemetryEnvironment& e) {
    JSONObjectOut out;
    out.put("appVersion", e.appVersion)
        .put("build", e.build)
        .put("osVersion", e.osVersion)
        .put("arch", e.arch)
        .put("lang", e.lang)
        .putIfPresent("developerBuild", e.developerBuild);
    return out.take();
}

DecodeResult<TelemetryEnvironment> fromJSON(const JSONIn& in, JSONTag<TelemetryEnvironment>) {
    TelemetryEnvironment e;
    VAZADAR_TRY_DECODE(e.appVersion, in.decode<std::string>("appVersion"));
    VAZADAR_TRY_DECODE(e.build, in.decode<std::string>("build"));
    VAZADAR_TRY_DECODE(e.osVersion, in.decode<std::string>("osVersion"));
    VAZADAR_TRY_DECODE(e.arch, in.decode<std::string>("arch"));
    VAZADAR_TRY_DECODE(e.lang, in.decode<std::string>("lang"));
    VAZADAR_TRY_DECODE(e.developerBuild, in.decodeIfPresent<bool>("developerBuild"));
    return e;
}

}  // namespace vazadar
