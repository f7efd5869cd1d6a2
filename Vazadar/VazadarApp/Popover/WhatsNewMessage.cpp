#include "Vazadar/VazadarApp/Popover/WhatsNewMessage.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

bool whatsNewMessageIsLong(std::string_view message) {
    if (message.find("\n\n") != std::string_view::npos) return true;
    if (message.find("\r\n\r\n") != std::string_view::npos) return true;
    return unicode::graphemeCount(message) > 180;
}

}  // namespace vazadar
