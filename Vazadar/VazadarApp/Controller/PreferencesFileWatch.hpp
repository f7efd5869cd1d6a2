#pragma once
#include <memory>

#include "VazadarPlatform/Files/FileWatcher.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

// Reloads the preferences file when something outside the process edits it, so the store's
// observers hear the keys that changed. Our own atomic writes reload to no change.
class PreferencesFileWatch {
public:
    // Nothing for a store without a file or when the folder cannot be watched.
    static std::unique_ptr<PreferencesFileWatch> start(std::shared_ptr<PreferencesStore> store);
    ~PreferencesFileWatch();
    PreferencesFileWatch(const PreferencesFileWatch&) = delete;
    PreferencesFileWatch& operator=(const PreferencesFileWatch&) = delete;

    // Waits until the events already delivered were handled.
    void sync() { queue_.sync([] {}); }

private:
    explicit PreferencesFileWatch(std::shared_ptr<PreferencesStore> store);

    std::shared_ptr<PreferencesStore> store_;
    SerialQueue queue_{"com.vazadar.app.preferences-watch"};
    std::unique_ptr<FileWatcher> watcher_;
};

}  // namespace vazadar
