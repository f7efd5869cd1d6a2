#include "Vazadar/VazadarApp/Services/Client/ServicesClientError.hpp"

namespace vazadar {

std::string ServicesClientError::userMessage() const {
    switch (kind) {
        case Kind::refused:
            if (code == "version_mismatch" || code == "protocol_mismatch")
                return "The services helper is from another Vazadar build. Restart Vazadar.";
            if (code == "draining") return "Vazadar services are restarting for an update.";
            return "Vazadar services refused this app's connection.";
        case Kind::remote:
        case Kind::core: return "Vazadar services could not complete the last request.";
        case Kind::transport:
        case Kind::malformedReply: return "Vazadar services did not answer.";
        case Kind::notRunning: return "Vazadar services are not running on this computer.";
    }
    return "Vazadar services did not answer.";
}

}  // namespace vazadar
