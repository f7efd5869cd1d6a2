#include "Vazadar/VazadarApp/Services/Client/ServicesFactsBox.hpp"

namespace vazadar {

bool ServicesFactsBox::store(const ServicesFacts& facts) {
    std::lock_guard guard(lock_);
    const bool differ = !handedOver_ || facts != facts_;
    facts_ = facts;
    handedOver_ = true;
    return differ;
}

ServicesFacts ServicesFactsBox::read() const {
    std::lock_guard guard(lock_);
    return facts_;
}

}  // namespace vazadar
