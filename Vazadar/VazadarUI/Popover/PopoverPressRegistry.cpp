#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"

#include <algorithm>

#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"

namespace vazadar {

void PopoverPressRegistry::add(PopoverPressView* view) {
    std::erase_if(views_, [](const QPointer<PopoverPressView>& v) { return v.isNull(); });
    views_.emplace_back(view);
}

std::vector<QPointer<PopoverPressView>> PopoverPressRegistry::liveViews() const {
    std::vector<QPointer<PopoverPressView>> live;
    for (const auto& v : views_)
        if (v) live.push_back(v);
    return live;
}

bool PopoverPressRegistry::anyPressing() const {
    return std::ranges::any_of(views_, [](const auto& v) { return v && v->pressing(); });
}

void PopoverPressRegistry::cancelAll() const {
    for (const auto& view : liveViews())
        if (view) view->cancelPress();
}

}  // namespace vazadar
