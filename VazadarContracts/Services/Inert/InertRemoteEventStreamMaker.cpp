#include "VazadarContracts/Services/Inert/InertRemoteEventStreamMaker.hpp"

#include "VazadarContracts/Services/Inert/InertRemoteEventStream.hpp"

namespace vazadar {

std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> InertRemoteEventStreamMaker::make(
    const std::string&, const std::vector<std::string>&) {
    return std::make_unique<InertRemoteEventStream>();
}

}  // namespace vazadar
