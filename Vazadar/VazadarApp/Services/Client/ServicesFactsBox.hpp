#pragma once
// The facts last handed to the services helper, read by every services client when it
// connects (from its worker thread) and written by the coordinator on the main thread.
#include <mutex>

#include "VazadarContracts/Services/ServicesFacts.hpp"

namespace vazadar {

class ServicesFactsBox {
public:
    // Stores `facts`; true when they differ from the stored ones or none were stored before.
    bool store(const ServicesFacts& facts);
    // A copy of the stored facts (the default ones before the first store).
    ServicesFacts read() const;

private:
    mutable std::mutex lock_;
    ServicesFacts facts_;
    bool handedOver_ = false;
};

}  // namespace vazadar
