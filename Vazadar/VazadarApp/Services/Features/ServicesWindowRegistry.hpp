#pragma once
// The services windows that exist, one per kind; main thread only. Windows are kept when
// closed and shown again; turning developer mode off closes them all and forgets them.
#include <functional>
#include <map>
#include <memory>

#include "Vazadar/VazadarApp/Services/Features/ServicesWindowKind.hpp"

namespace vazadar {

class ServicesWindowRegistry {
public:
    // A window as the registry keeps it: showing it brings it forward; destroying the handle
    // closes and releases the window.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void show() = 0;
    };

    // The window of `kind`, made with `make` the first time; shown.
    Window& open(ServicesWindowKind kind, const std::function<std::unique_ptr<Window>()>& make);
    Window* find(ServicesWindowKind kind) const;
    size_t count() const { return windows_.size(); }
    // Closes every window and empties the registry.
    void closeAll();

private:
    std::map<ServicesWindowKind, std::unique_ptr<Window>> windows_;
};

}  // namespace vazadar
