#include "Vazadar/VazadarApp/Agents/AdapterAPIModel.hpp"

#include "VazadarSessions/Adapter/AdapterAPIDiscovery.hpp"

namespace vazadar {

AdapterAPIModel AdapterAPIModel::standalone() {
    AdapterAPIModel model;
    model.discoveryPath = AdapterAPIDiscovery::fileURL().string();
    return model;
}

}  // namespace vazadar
