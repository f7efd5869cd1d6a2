#pragma once
// What the application hands to the services helper with "service.configure"; the
// developer-mode flag is the only fact so far.
namespace vazadar {

struct ServicesFacts {
    bool developerMode = true;

    bool operator==(const ServicesFacts&) const = default;
};

}  // namespace vazadar
