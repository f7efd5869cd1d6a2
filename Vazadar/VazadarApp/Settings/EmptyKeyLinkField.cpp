#include "Vazadar/VazadarApp/Settings/EmptyKeyLinkField.hpp"

#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

void EmptyKeyLinkField::appear() {
    error_.reset();
    edit(prefs_.defaults->string(VazadarSettingsKey::emptyKeyURL).value_or(""));
}

void EmptyKeyLinkField::edit(std::string text) {
    if (text == draft_) return;
    draft_ = std::move(text);
    check();
}

void EmptyKeyLinkField::clear() {
    draft_.clear();
    error_.reset();
    prefs_.setEmptyKeyURL("");
}

void EmptyKeyLinkField::check() {
    const auto result = prefs_.setEmptyKeyURL(draft_);
    if (result) error_.reset();
    else error_ = result.error();
}

}  // namespace vazadar
