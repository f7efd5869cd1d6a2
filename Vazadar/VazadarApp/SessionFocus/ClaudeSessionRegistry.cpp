#include "Vazadar/VazadarApp/SessionFocus/ClaudeSessionRegistry.hpp"

#include "Vazadar/VazadarApp/SessionFocus/SessionLinkPolicy.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

std::optional<URL> ClaudeSessionRegistry::sessionLink(int32_t pid, const std::string& sessionID,
                                                      const std::filesystem::path& configDirectory) {
    auto path = configDirectory / "sessions" / (std::to_string(pid) + ".json");
    auto file = RegularFile::open(path, false);
    if (!file || file->owner() != effectiveUserID()) return std::nullopt;
    auto bytes = file->readAll(sizeLimit);
    if (!bytes) return std::nullopt;
    auto value = JSONValue::decode(*bytes);
    if (!value || value->kind() != JSONValue::Kind::object) return std::nullopt;
    auto* session = value->member("sessionId");
    auto* host = value->member("hostSessionId");
    if (!session || !host) return std::nullopt;
    auto sessionText = session->stringValue();
    auto hostText = host->stringValue();
    if (!sessionText || !hostText || *sessionText != sessionID) return std::nullopt;
    return SessionLinkPolicy::claudeCodeDesktopURL(*hostText);
}

}  // namespace vazadar
