#include "VazadarContracts/Services/Inert/InertAccountPhones.hpp"

namespace vazadar {

std::vector<AccountPhone> InertAccountPhones::phones() const { return {}; }
std::optional<AccountPhone> InertAccountPhones::phone(const std::string&) const { return {}; }
bool InertAccountPhones::expired() const { return false; }
std::set<std::string> InertAccountPhones::confirmedIDs() const { return {}; }
std::set<std::string> InertAccountPhones::deniedIDs() const { return {}; }
bool InertAccountPhones::confirmedDecisionsUnreadable() const { return false; }
std::optional<Date> InertAccountPhones::lastSaved() const { return {}; }
void InertAccountPhones::setOnChange(std::function<void()>) {}
void InertAccountPhones::setOnSignedOut(std::function<void()>) {}
bool InertAccountPhones::confirm(const std::string&, const std::string&) { return false; }
void InertAccountPhones::deny(const std::string&, const std::string&) {}
void InertAccountPhones::refresh(ServiceCompletion completion) { callCompletion(completion); }
void InertAccountPhones::setOwner(const std::optional<std::string>&) {}
void InertAccountPhones::startRefresh() {}
void InertAccountPhones::stopRefresh() {}
void InertAccountPhones::clear(bool) {}

}  // namespace vazadar
