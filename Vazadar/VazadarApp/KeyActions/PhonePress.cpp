#include "Vazadar/VazadarApp/KeyActions/PhonePress.hpp"

namespace vazadar {

KeypadInputEvent PhonePress::event(int64_t key, bool isDown) {
    if (key >= 0 && key <= 8) return isDown ? KeypadInputEvent::keyDown(key) : KeypadInputEvent::keyUp(key);
    const PageButton button = key == 9 ? PageButton::left : PageButton::right;
    return isDown ? KeypadInputEvent::pageDown(button) : KeypadInputEvent::pageUp(button);
}

std::string PhonePress::mismatchLine(int64_t key) {
    return "phone press " + std::to_string(key) + " dropped: presentation mismatch";
}

std::string PhonePress::refusedLine(int64_t key, bool phonePadEnabled, const std::set<std::string>& awayReasons,
                                    const std::set<std::string>& hardwareContacts) {
    return "phone press " + std::to_string(key) + " dropped: active=" + (phonePadEnabled ? "true" : "false") +
           " away=" + listText(awayReasons) + " hardware=" + listText(hardwareContacts) + " actions=true";
}

std::string PhonePress::listText(const std::set<std::string>& texts) {
    std::string out = "[";
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it != texts.begin()) out += ", ";
        out += '"' + *it + '"';
    }
    return out + "]";
}

}  // namespace vazadar
