#include "VazadarSessions/Records/ProcessInspection.hpp"

#include <cstring>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {
constexpr int32_t maxArgumentCount = 4096;
constexpr size_t maxEnvironmentStrings = 4096;
}  // namespace

std::optional<Date> processStartDate(int32_t pid) {
    if (pid < 1) return std::nullopt;
    auto start = processStartTimeUnix(pid);  // checks that the record is the process asked for
    if (!start || *start < 1) return std::nullopt;
    return Date::fromUnix(*start);
}

std::optional<int32_t> parentProcessID(int32_t pid) {
    if (pid <= 1) return std::nullopt;
    auto stat = readProcessStat(pid);
    if (!stat || stat->pid != pid) return std::nullopt;
    return stat->parentPID;
}

std::optional<std::string> processArgumentsData(int32_t pid) {
    if (pid <= 1) return std::nullopt;
    auto area = readProcessArgumentArea(pid, processArgumentAreaLimit);
    if (!area || area->size() < 5 || area->size() > processArgumentAreaLimit) return std::nullopt;
    return area;
}

std::optional<ProcessArguments> processArguments(std::string_view area) {
    if (area.size() <= 4) return std::nullopt;
    int32_t count = 0;
    std::memcpy(&count, area.data(), sizeof count);
    if (count < 1 || count > maxArgumentCount) return std::nullopt;
    size_t pos = 4;
    while (pos < area.size() && area[pos] != '\0') ++pos;  // executable path
    while (pos < area.size() && area[pos] == '\0') ++pos;  // its padding
    ProcessArguments result;
    for (int32_t i = 0; i < count; ++i) {
        size_t end = area.find('\0', pos);
        if (end == std::string_view::npos) return std::nullopt;
        result.arguments.push_back(unicode::sanitizeUTF8(area.substr(pos, end - pos)));
        pos = end + 1;
    }
    result.endOffset = pos;
    return result;
}

std::optional<ProcessEnvironmentLookup> processEnvironmentValue(std::string_view name, std::string_view area) {
    if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto parsed = processArguments(area);
    if (!parsed) return std::nullopt;
    ProcessEnvironmentLookup result{std::move(parsed->arguments), std::nullopt};
    size_t pos = parsed->endOffset;
    int matches = 0;
    std::string value;
    for (size_t walked = 0; walked < maxEnvironmentStrings && pos < area.size(); ++walked) {
        size_t end = area.find('\0', pos);
        if (end == std::string_view::npos) break;
        std::string_view entry = area.substr(pos, end - pos);
        if (entry.empty()) break;
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            ++matches;
            value = unicode::sanitizeUTF8(entry.substr(name.size() + 1));
        }
        pos = end + 1;
    }
    if (matches == 1) result.value = std::move(value);
    return result;
}

}  // namespace vazadar
