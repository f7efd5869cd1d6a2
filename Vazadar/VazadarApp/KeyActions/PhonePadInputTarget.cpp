#include "Vazadar/VazadarApp/KeyActions/PhonePadInputTarget.hpp"

namespace vazadar {

void PhonePadInputTarget::startAllowHold() {
    phone_.beginAllowHold([this](bool allow) { return phone_.canDecideFromPhone(allow); });
}

}  // namespace vazadar
