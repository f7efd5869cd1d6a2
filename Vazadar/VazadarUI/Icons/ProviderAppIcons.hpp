#pragma once
// The agents' desktop app icons as 28- and 56-pixel PNGs: each built-in agent's app is found
// by its desktop-file id (where the app has a Linux package) under the XDG data folders, its
// Icon= resolved as a path, through the icon theme or in the hicolor and pixmaps folders; an
// outside adapter's by the desktop-file id it names, else its own PNGs. Built-in results are
// cached until the feature is switched off, adapters' apps for good. Main thread only.
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/ProviderIconProviding.hpp"

namespace vazadar {

class ProviderAppIcons final : public ProviderIconProviding {
public:
    // PNG bytes of one desktop app's icon at a pixel size, or nothing.
    using Loader = std::function<std::optional<std::string>(const std::string& desktopID, int pixels)>;

    explicit ProviderAppIcons(Loader load = {});

    IconMap icons(bool enabled, const std::vector<AdapterAppIcon>& adapters) override;
    IconMap retinaIcons(bool enabled, const std::vector<AdapterAppIcon>& adapters) override;
    // The outside adapters' icons only: 28-pixel and 56-pixel maps. A later adapter of the same
    // kind replaces an earlier one; a PNG whose header is not of its size is left out.
    std::pair<IconMap, IconMap> adapterIcons(const std::vector<AdapterAppIcon>& adapters);

    // The desktop-file id of a built-in agent's app, when it has a Linux package.
    static std::optional<std::string> desktopID(const AgentKind& agent);
    // The data folders searched: XDG_DATA_HOME (or ~/.local/share), then XDG_DATA_DIRS (or
    // /usr/local/share:/usr/share).
    static std::vector<std::string> dataDirectories();
    // The icon of an installed desktop entry at 28 or 56 pixels as PNG.
    static std::optional<std::string> appIconPNG(const std::string& desktopID, int pixels);
    // The image scaled into pixels × pixels (28 or 56 only) as PNG.
    static std::optional<std::string> pngData(const QImage& image, int pixels);

private:
    IconMap fill(int pixels);

    Loader load_;
    std::optional<IconMap> cached_;
    std::optional<IconMap> cachedRetina_;
    struct AppPair {
        std::optional<std::string> keypad28;
        std::optional<std::string> detail56;
    };
    std::map<std::string, AppPair> cachedApplications_;
};

}  // namespace vazadar
