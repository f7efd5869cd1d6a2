#pragma once
// Stands in until remote hosts land: every host gets a stream that never connects.
#include "VazadarContracts/Services/RemoteEventStreamMaking.hpp"

namespace vazadar {

class InertRemoteEventStreamMaker final : public RemoteEventStreamMaking {
public:
    std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> make(
        const std::string& host, const std::vector<std::string>& codexHomes) override;
};

}  // namespace vazadar
