#include "VazadarSessions/Pane/PaneFocusRect.hpp"

namespace vazadar {

JSONValue PaneFocusRect::jsonObject() const {
    return JSONValue::Object{{"id", id},       {"key", key}, {"role", role}, {"action", action}, {"label", label},
                             {"x", x},         {"y", y},     {"w", w},       {"h", h}};
}

}  // namespace vazadar
