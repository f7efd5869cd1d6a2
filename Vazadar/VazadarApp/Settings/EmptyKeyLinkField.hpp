#pragma once
// The empty-key link field of the Keypad page: the text being typed and why it is not a valid
// link. Every change that leaves a valid link stores it at once; an invalid text stores
// nothing, so the link stored before stays in force. Main thread.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

class EmptyKeyLinkField {
public:
    explicit EmptyKeyLinkField(AppPrefs prefs) : prefs_(std::move(prefs)) {}

    // The field came on screen: it shows the stored link and checks it again when that changed
    // the text.
    void appear();
    // The text changed to `text`.
    void edit(std::string text);
    // Empties the field and stores no link.
    void clear();

    const std::string& draft() const { return draft_; }
    const std::optional<EmptyKeyURLError>& error() const { return error_; }
    bool clearEnabled() const { return !draft_.empty(); }

private:
    void check();

    AppPrefs prefs_;
    std::string draft_;
    std::optional<EmptyKeyURLError> error_;
};

}  // namespace vazadar
