#pragma once
// Why the adapter API's discovery file or the control token file could not be written.
#include <string>

namespace vazadar {

struct AdapterAPIError {
    std::string discoveryFile;  // one line

    bool operator==(const AdapterAPIError&) const = default;

    // "The adapter API discovery file could not be written: " + the line.
    std::string description() const;
};

}  // namespace vazadar
