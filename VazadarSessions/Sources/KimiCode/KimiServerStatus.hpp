#pragma once
// Whether a Kimi server runs and takes keypad answers, with the sentence shown for it.
#include <string_view>

namespace vazadar {

enum class KimiServerStatus { noServer, runningCompatible, runningIncompatible };

struct KimiServerStatusText {
    static std::string_view text(KimiServerStatus status) {
        switch (status) {
        case KimiServerStatus::noServer:
            return "No Kimi server running. To answer from the keypad, start kimi web or kimi rc, or type /rc in a "
                   "Kimi terminal session.";
        case KimiServerStatus::runningCompatible: return "Kimi server running. Its sessions can take keypad answers.";
        case KimiServerStatus::runningIncompatible:
            return "Kimi server running, but its API doesn't match what Vazadar needs, so keypad answers are off. "
                   "Sessions still show.";
        }
        return {};
    }
};

}  // namespace vazadar
