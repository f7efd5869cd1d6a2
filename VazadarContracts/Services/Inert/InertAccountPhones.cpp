#include "VazadarContracts/Services/Inert/InertAccountPhones.hpp"

namespace vazadar {

std::vector<AccountPhone> InertAccountPhones::phones() const { return {}; }
void InertAccountPhones::setOnChange(std::function<void()>) {}
void InertAccountPhones::setOwner(const std::optional<std::string>&) {}
void InertAccountPhones::startRefresh() {}
void InertAccountPhones::stopRefresh() {}
void InertAccountPhones::clear(bool) {}

}  // namespace vazadar
