#pragma once
// The press views of one popover: which are alive and whether a key is held (paging waits
// while one is). Owned by the popover and handed to its views; outlives them. Main thread only.
#include <QPointer>

#include <vector>

namespace vazadar {

class PopoverPressView;

class PopoverPressRegistry {
public:
    void add(PopoverPressView* view);
    // Every live press view, in creation order.
    std::vector<QPointer<PopoverPressView>> liveViews() const;
    bool anyPressing() const;
    // Cancels every running press.
    void cancelAll() const;

private:
    std::vector<QPointer<PopoverPressView>> views_;
};

}  // namespace vazadar
