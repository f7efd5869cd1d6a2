#pragma once
// Whether a release message is too long for the three lines of the what's-new banner, so the
// whole text is offered behind "More…".
#include <string_view>

namespace vazadar {

// More than 180 user-perceived characters, or a blank line ("\n\n" or "\r\n\r\n").
bool whatsNewMessageIsLong(std::string_view message);

}  // namespace vazadar
