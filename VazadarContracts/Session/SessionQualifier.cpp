#include "VazadarContracts/Session/SessionQualifier.hpp"

namespace vazadar {

std::string_view title(SessionQualifier qualifier) {
    switch (qualifier) {
        case SessionQualifier::hostDisconnected: return "Host disconnected";
        case SessionQualifier::hooksNotReceived: return "Hooks not received";
        case SessionQualifier::finalTextOnly: return "Remote \u00B7 final text only";
        case SessionQualifier::answerOnScreen: return "Answer on screen";
    }
    return "";
}

}  // namespace vazadar
