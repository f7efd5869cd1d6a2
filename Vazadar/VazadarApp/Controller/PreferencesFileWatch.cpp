#include "Vazadar/VazadarApp/Controller/PreferencesFileWatch.hpp"

namespace vazadar {

PreferencesFileWatch::PreferencesFileWatch(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}

PreferencesFileWatch::~PreferencesFileWatch() {
    if (watcher_) watcher_->stop();
    queue_.sync([] {});
    watcher_.reset();
}

std::unique_ptr<PreferencesFileWatch> PreferencesFileWatch::start(std::shared_ptr<PreferencesStore> store) {
    if (!store || !store->file()) return nullptr;
    const auto file = *store->file();
    std::unique_ptr<PreferencesFileWatch> watch(new PreferencesFileWatch(std::move(store)));
    auto* self = watch.get();
    watch->watcher_ = std::make_unique<FileWatcher>(watch->queue_, [self, file](std::vector<FileEvent> events) {
        for (const auto& event : events) {
            if (event.path.filename() == file.filename() || (event.flags & FileEventFlag::overflow)) {
                self->store_->reload();
                return;
            }
        }
    });
    FileWatchOptions options;
    options.events = FileEventFlag::modified | FileEventFlag::created | FileEventFlag::renamed | FileEventFlag::removed;
    if (!watch->watcher_->watch(file.parent_path(), options)) return nullptr;
    return watch;
}

}  // namespace vazadar
