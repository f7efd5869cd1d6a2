#pragma once
// The two global hot keys: control+alt+super+K toggles the keypad takeover and +O opens the
// tray popover. Each is registered or unregistered to match its setting; a press runs its
// action later through the main queue, never inside event dispatch. Main thread only.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/X11/X11HotKeys.hpp"

namespace vazadar {

class HotKeyRegistry {
public:
    static constexpr uint32_t toggleID = 1;
    static constexpr uint32_t menuID = 2;
    // X key symbols of the letters K and O.
    static constexpr uint32_t toggleKey = 0x006B;
    static constexpr uint32_t menuKey = 0x006F;

    using Log = std::function<void(const std::string&)>;

    // `keys` is the X connection, or the status of its failure (no display): then every
    // registration fails with that status. `log` defaults to the application log.
    HotKeyRegistry(MainQueue& queue, std::expected<std::unique_ptr<X11HotKeys>, int32_t> keys, Log log = {});
    ~HotKeyRegistry();
    HotKeyRegistry(const HotKeyRegistry&) = delete;
    HotKeyRegistry& operator=(const HotKeyRegistry&) = delete;

    void setHandler(uint32_t id, std::function<void()> action);
    // Enabled: registers unless registered (a refusal is logged and nothing kept); disabled:
    // unregisters when registered.
    void registerHotKey(uint32_t id, uint32_t keySymbol, bool enabled);
    bool isRegistered(uint32_t id) const { return hotKeyRefs_.contains(id); }
    // False once the X connection is gone: its descriptor is no longer watched.
    bool isListening() const { return watch_ != nullptr; }
    // Both hot keys after their settings; run at launch and after every settings change.
    void apply(bool toggleEnabled, bool menuEnabled);

private:
    void readPresses();

    MainQueue& queue_;
    std::unique_ptr<X11HotKeys> keys_;
    int32_t unavailableStatus_ = 0;
    Log log_;
    std::unique_ptr<MainQueue::Watch> watch_;
    std::map<uint32_t, uint32_t> hotKeyRefs_;  // id -> grabbed key symbol
    std::map<uint32_t, std::function<void()>> hotKeyHandlers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
