#include "VazadarSessions/Pane/PaneLayoutMetadata.hpp"

namespace vazadar {

JSONValue PaneLayoutMetadata::jsonObject() const {
    return JSONValue::Object{
        {"formFactor", formFactor},         {"columns", columns},
        {"tileWidth", tileWidth},           {"tileHeight", tileHeight},
        {"hubWidth", hubWidth},             {"hubHeight", hubHeight},
        {"gap", gap},                       {"backingScale", backingScale},
        {"focusCanvasWidth", focusCanvasWidth}, {"focusCanvasHeight", focusCanvasHeight},
    };
}

}  // namespace vazadar
