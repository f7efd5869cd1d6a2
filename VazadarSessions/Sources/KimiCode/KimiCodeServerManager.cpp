#include "VazadarSessions/Sources/KimiCode/KimiCodeServerManager.hpp"

#include <cmath>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Net/ProcessListeningPort.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::optional<double> integral(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    auto number = member ? member->numberValue() : std::nullopt;
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number) return std::nullopt;
    return number;
}

std::optional<KimiServerInstance> readRecord(const fs::path& file, Date now, std::optional<ListeningSockets>& sockets) {
    auto opened = RegularFile::open(file, false);
    if (!opened || opened->owner() != effectiveUserID() || opened->revision().size < 1 ||
        static_cast<size_t>(opened->revision().size) > KimiCodeServerManager::recordLimit)
        return std::nullopt;
    auto bytes = opened->read(0, KimiCodeServerManager::recordLimit + 1);
    if (!bytes || bytes->size() > KimiCodeServerManager::recordLimit) return std::nullopt;
    auto json = JSONValue::decode(*bytes);
    if (!json || !json->objectValue()) return std::nullopt;
    const JSONValue* idMember = json->member("server_id");
    auto serverID = idMember ? idMember->stringValue() : std::nullopt;
    if (!serverID || serverID->empty()) return std::nullopt;
    auto pid = integral(*json, "pid");
    if (!pid || *pid < 1) return std::nullopt;
    const JSONValue* hostMember = json->member("host");
    auto host = hostMember ? hostMember->stringValue() : std::nullopt;
    if (!host || (*host != "127.0.0.1" && *host != "::1")) return std::nullopt;
    auto port = integral(*json, "port");
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    const JSONValue* startedMember = json->member("started_at");
    auto startedAt = startedMember ? startedMember->numberValue() : std::nullopt;
    if (!startedAt) return std::nullopt;
    const JSONValue* heartbeatMember = json->member("heartbeat_at");
    auto heartbeatAt = heartbeatMember ? heartbeatMember->numberValue() : std::nullopt;
    if (!heartbeatAt) return std::nullopt;
    opened->close();
    if (*pid > 2147483647) return std::nullopt;
    const auto processID = static_cast<int32_t>(*pid);
    if (!processExists(processID)) return std::nullopt;
    auto stat = readProcessStat(processID);
    if (!stat) return std::nullopt;
    auto procStatus = PathStatus::of("/proc/" + std::to_string(processID), true);
    if (!procStatus || procStatus->owner != effectiveUserID()) return std::nullopt;
    auto processStart = processStartTimeUnix(*stat);
    double recordStart = *startedAt > 1e12 ? *startedAt / 1000 : *startedAt;
    if (!processStart || *processStart > recordStart + 2) return std::nullopt;
    if (now.timeIntervalSince1970() - *heartbeatAt / 1000 > 30) return std::nullopt;
    // The bearer token goes only to a socket this very process listens on.
    if (!sockets) sockets = ListeningSockets::read();
    if (!sockets->heldBy(processID, static_cast<uint16_t>(*port))) return std::nullopt;
    std::optional<std::string> version;
    if (const JSONValue* v = json->member("host_version"); v && v->stringValue()) version = std::string(*v->stringValue());
    return KimiServerInstance::make(std::string(*serverID), processID, std::string(*host), static_cast<int>(*port),
                                    *startedAt, *heartbeatAt, std::move(version));
}

}  // namespace

KimiCodeServerManager::KimiCodeServerManager(fs::path home, std::function<Date()> nowProvider)
    : home_(std::move(home)), now_(nowProvider ? std::move(nowProvider) : [] { return Date::now(); }) {}

std::vector<KimiServerInstance> KimiCodeServerManager::discoverInstances() const {
    const fs::path folder = instancesDirectory();
    auto status = PathStatus::of(folder, false);
    if (!status || status->kind != PathStatus::Kind::directory || status->owner != effectiveUserID()) return {};
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return {};
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return {};
        entries.push_back(it->path());
    }
    const Date now = now_();
    std::vector<KimiServerInstance> instances;
    std::optional<ListeningSockets> sockets;
    for (const auto& entry : entries) {
        const std::string name = entry.filename().string();
        if (name.starts_with('.') || entry.extension() != ".json") continue;
        if (auto instance = readRecord(entry, now, sockets)) instances.push_back(std::move(*instance));
    }
    return instances;
}

std::optional<std::string> KimiCodeServerManager::readToken() const {
    const fs::path file = tokenFile();
    auto status = PathStatus::of(file, false);
    if (!status || status->kind != PathStatus::Kind::regular || status->owner != effectiveUserID() ||
        (status->permissions & 022) != 0)
        return std::nullopt;
    auto opened = RegularFile::open(file, false);
    if (!opened) return std::nullopt;
    const FileRevision& revision = opened->revision();
    if (opened->owner() != effectiveUserID() || (revision.mode & 022) != 0 || revision.size < 1 ||
        static_cast<size_t>(revision.size) > tokenLimit)
        return std::nullopt;
    auto bytes = opened->read(0, tokenLimit + 1);
    if (!bytes || bytes->size() > tokenLimit) return std::nullopt;
    std::string text = unicode::isValidUTF8(*bytes) ? *bytes : unicode::sanitizeUTF8(*bytes);
    constexpr std::string_view space = " \t\n\r\v\f";
    size_t start = text.find_first_not_of(space);
    if (start == std::string::npos) return std::nullopt;
    size_t end = text.find_last_not_of(space);
    return text.substr(start, end - start + 1);
}

std::optional<double> KimiCodeServerManager::processStartTime(int32_t pid) { return processStartTimeUnix(pid); }

}  // namespace vazadar
