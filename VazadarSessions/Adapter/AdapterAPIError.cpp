#include "VazadarSessions/Adapter/AdapterAPIError.hpp"

namespace vazadar {

std::string AdapterAPIError::description() const {
    return "The adapter API discovery file could not be written: " + discoveryFile;
}

}  // namespace vazadar
