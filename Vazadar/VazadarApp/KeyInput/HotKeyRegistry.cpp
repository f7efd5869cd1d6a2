#include "Vazadar/VazadarApp/KeyInput/HotKeyRegistry.hpp"

#include "VazadarContracts/Settings/AppLog.hpp"

namespace vazadar {

HotKeyRegistry::HotKeyRegistry(MainQueue& queue, std::expected<std::unique_ptr<X11HotKeys>, int32_t> keys, Log log)
    : queue_(queue), log_(log ? std::move(log) : Log([](const std::string& line) { AppLog::info(line); })) {
    if (keys && *keys) {
        keys_ = std::move(*keys);
        watch_ = queue_.watchReadable(keys_->fd(), [this] { readPresses(); });
    } else {
        unavailableStatus_ = keys ? X11HotKeys::noDisplay : keys.error();
    }
}

HotKeyRegistry::~HotKeyRegistry() { watch_.reset(); }

void HotKeyRegistry::setHandler(uint32_t id, std::function<void()> action) { hotKeyHandlers_[id] = std::move(action); }

void HotKeyRegistry::registerHotKey(uint32_t id, uint32_t keySymbol, bool enabled) {
    bool registered = hotKeyRefs_.contains(id);
    if (enabled && !registered) {
        int32_t status = keys_ ? keys_->grab(keySymbol) : unavailableStatus_;
        if (status != 0) {
            log_("hotkey " + std::to_string(id) + ": register failed " + std::to_string(status));
            return;
        }
        hotKeyRefs_[id] = keySymbol;
    } else if (!enabled && registered) {
        if (keys_) keys_->ungrab(hotKeyRefs_[id]);
        hotKeyRefs_.erase(id);
    }
}

void HotKeyRegistry::apply(bool toggleEnabled, bool menuEnabled) {
    registerHotKey(toggleID, toggleKey, toggleEnabled);
    registerHotKey(menuID, menuKey, menuEnabled);
}

void HotKeyRegistry::readPresses() {
    auto presses = keys_->readPresses();
    if (keys_->isBroken()) {
        // A closed connection stays readable; watching it would spin.
        log_("hotkeys: X connection lost");
        watch_.reset();
    }
    for (uint32_t symbol : presses) {
        for (const auto& [id, registered] : hotKeyRefs_) {
            if (registered != symbol) continue;
            std::weak_ptr<bool> alive = alive_;
            queue_.post([this, alive, id = id] {
                if (alive.expired()) return;
                auto handler = hotKeyHandlers_.find(id);
                if (handler != hotKeyHandlers_.end() && handler->second) handler->second();
            });
        }
    }
}

}  // namespace vazadar
