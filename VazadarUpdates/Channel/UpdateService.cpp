#include "VazadarUpdates/Channel/UpdateService.hpp"

#include <algorithm>
#include <mutex>
#include <optional>

#include "VazadarContracts/Session/StatusCopy.hpp"

namespace vazadar {

namespace {

struct HostSetting {
    std::mutex lock;
    std::optional<std::string> requested;
    bool settled = false;
};

HostSetting& setting() {
    static HostSetting value;
    return value;
}

}  // namespace

bool UpdateService::useHost(std::string host) {
    auto& s = setting();
    std::lock_guard guard(s.lock);
    if (s.settled) return false;
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    s.requested = std::move(host);
    return true;
}

const std::string& UpdateService::host() {
    static const std::string value = [] {
        auto& s = setting();
        std::lock_guard guard(s.lock);
        s.settled = true;
        return s.requested.value_or(std::string(StatusCopy::websiteHost));
    }();
    return value;
}

const std::string& UpdateService::downloadPage() {
    static const std::string value = host() + "/download";
    return value;
}

}  // namespace vazadar
