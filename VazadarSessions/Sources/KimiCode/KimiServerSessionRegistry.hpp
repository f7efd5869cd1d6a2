#pragma once
// Which servers report a pending interaction for each session: session id to owner to the
// interaction id. An empty inner map is never kept.
#include <map>
#include <optional>
#include <string>

namespace vazadar {

class KimiServerSessionRegistry {
public:
    void update(const std::string& sessionID, const std::string& owner, const std::optional<std::string>& value);
    void removeOwner(const std::string& owner);
    bool hasMultipleOwners(const std::string& sessionID) const;
    std::optional<std::string> soleOwner(const std::string& sessionID) const;
    const std::map<std::string, std::map<std::string, std::string>>& sessions() const { return sessions_; }

private:
    std::map<std::string, std::map<std::string, std::string>> sessions_;
};

}  // namespace vazadar
