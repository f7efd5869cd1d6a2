#include "VazadarContracts/Services/AccountControlling.hpp"

namespace vazadar {

AccountControlling::~AccountControlling() = default;

}  // namespace vazadar
