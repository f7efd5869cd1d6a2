#include "Vazadar/VazadarApp/Services/Features/ServicesWindowRegistry.hpp"

namespace vazadar {

ServicesWindowRegistry::Window& ServicesWindowRegistry::open(ServicesWindowKind kind,
                                                             const std::function<std::unique_ptr<Window>()>& make) {
    auto& slot = windows_[kind];
    if (!slot) slot = make();
    slot->show();
    return *slot;
}

ServicesWindowRegistry::Window* ServicesWindowRegistry::find(ServicesWindowKind kind) const {
    auto found = windows_.find(kind);
    return found == windows_.end() ? nullptr : found->second.get();
}

void ServicesWindowRegistry::closeAll() {
    auto closing = std::move(windows_);
    windows_.clear();
    closing.clear();
}

}  // namespace vazadar
