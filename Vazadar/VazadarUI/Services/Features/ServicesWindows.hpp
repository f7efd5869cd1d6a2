#pragma once
// The services windows: one per kind, made on first use and kept in the registry when
// closed, so reopening a kind shows the same window where it was. Each shows its kind's
// content in a scroll area; a kind whose view has not landed yet shows an empty page.
#include <functional>
#include <memory>

#include "Vazadar/VazadarApp/Services/Features/ServicesWindowKind.hpp"

class QWidget;

namespace vazadar {

class PreferencesStore;
class ServicesWindowRegistry;

struct ServicesWindows {
    ServicesWindows() = delete;

    struct Context {
        std::shared_ptr<ServicesWindowRegistry> registry;
        // Where each window's frame is remembered; none: not remembered.
        std::shared_ptr<PreferencesStore> defaults;
        // The content of a kind's window; none, or a null answer: an empty page.
        std::function<QWidget*(ServicesWindowKind)> content;
    };

    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 480;
    static constexpr int defaultWidth = 760;
    static constexpr int defaultHeight = 620;

    // Shows the window of `kind`, making it on first use; brings it forward and activates it.
    // The window, for tests and pictures.
    static QWidget* openServicesWindow(ServicesWindowKind kind, const Context& context);
    // A new window of `kind`, not shown and not registered (pictures).
    static std::unique_ptr<QWidget> makeWindow(ServicesWindowKind kind, const Context& context);
};

}  // namespace vazadar
