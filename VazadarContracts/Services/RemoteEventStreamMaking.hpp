#pragma once
// Makes the event stream of one remote host and its Codex home folders.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "VazadarContracts/Services/RemoteEventStreaming.hpp"

namespace vazadar {

class RemoteEventStreamMaking {
public:
    virtual ~RemoteEventStreamMaking();

    // The error is a sentence shown for that host.
    virtual std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> make(
        const std::string& host, const std::vector<std::string>& codexHomes) = 0;
};

}  // namespace vazadar
