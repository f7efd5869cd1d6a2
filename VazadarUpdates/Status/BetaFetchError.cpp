#include "VazadarUpdates/Status/BetaFetchError.hpp"

namespace vazadar {

std::string BetaFetchError::description() const {
    switch (kind) {
        case Kind::http: return "HTTP " + std::to_string(status);
        case Kind::notHTTP: return "not an HTTP response";
        case Kind::tooLarge: return "response larger than 65536 bytes";
    }
    return {};
}

}  // namespace vazadar
