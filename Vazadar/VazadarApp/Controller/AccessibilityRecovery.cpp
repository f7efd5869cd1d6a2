#include "Vazadar/VazadarApp/Controller/AccessibilityRecovery.hpp"

namespace vazadar {

AccessibilityRecovery::ResetResult AccessibilityRecovery::reset(std::string_view) {
    return ResetResult::failed(std::string(noEntryReason));
}

}  // namespace vazadar
