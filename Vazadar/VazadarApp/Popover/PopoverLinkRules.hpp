#pragma once
// Which addresses popover actions may open.
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

namespace PopoverLinkRules {

// An https address with a host.
bool isDownloadAddress(const URL& url);
// One of our own https help pages.
bool isHelpPage(const URL& url);

}  // namespace PopoverLinkRules

}  // namespace vazadar
