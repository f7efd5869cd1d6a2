#include "VazadarContracts/Services/AccountPhoneListing.hpp"

namespace vazadar {

AccountPhoneListing::~AccountPhoneListing() = default;

}  // namespace vazadar
