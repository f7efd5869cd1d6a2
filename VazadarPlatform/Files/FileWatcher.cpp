#include "VazadarPlatform/Files/FileWatcher.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

uint32_t kernelMask(uint32_t events) {
    uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF;
    if (events & FileEventFlag::modified) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    if (events & FileEventFlag::attributes) mask |= IN_ATTRIB;
    if (events & (FileEventFlag::created | FileEventFlag::renamed)) mask |= IN_CREATE | IN_MOVED_TO;
    if (events & (FileEventFlag::removed | FileEventFlag::renamed)) mask |= IN_DELETE | IN_MOVED_FROM;
    return mask;
}

uint32_t flagsFor(uint32_t mask) {
    uint32_t flags = 0;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE)) flags |= FileEventFlag::modified;
    if (mask & IN_ATTRIB) flags |= FileEventFlag::attributes;
    if (mask & IN_CREATE) flags |= FileEventFlag::created;
    if (mask & IN_MOVED_TO) flags |= FileEventFlag::created | FileEventFlag::renamed;
    if (mask & IN_DELETE) flags |= FileEventFlag::removed;
    if (mask & IN_MOVED_FROM) flags |= FileEventFlag::removed | FileEventFlag::renamed;
    if (mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) flags |= FileEventFlag::selfRemoved;
    if (mask & IN_MOVE_SELF) flags |= FileEventFlag::selfMoved;
    if (mask & IN_ISDIR) flags |= FileEventFlag::isDirectory;
    return flags;
}

constexpr uint32_t alwaysReported =
    FileEventFlag::selfRemoved | FileEventFlag::selfMoved | FileEventFlag::overflow | FileEventFlag::armed;

}  // namespace

struct FileWatcher::Impl : std::enable_shared_from_this<FileWatcher::Impl> {
    struct Ref {
        FileWatchID id;
        fs::path path;
        bool root;
    };
    struct Watch {
        fs::path path;
        FileWatchOptions options;
        std::optional<int> rootWD;
        std::set<int> childWDs;
    };

    SerialQueue& queue;
    Handler handler;
    Options options;
    int fd = -1;
    std::unique_ptr<boost::asio::posix::stream_descriptor> descriptor;
    std::map<FileWatchID, Watch> watches;
    std::map<int, std::vector<Ref>> refs;
    std::vector<FileEvent> batch;
    std::shared_ptr<QueueTimer> flushTimer;
    std::shared_ptr<QueueTimer> retryTimer;
    FileWatchID nextID = 1;
    bool stopped = false;

    Impl(SerialQueue& q, Handler h, Options o) : queue(q), handler(std::move(h)), options(o) {}

    bool open() {
        VAZADAR_DCHECK_ON(queue);
        UniqueFD inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!inotify) return false;
        descriptor = std::make_unique<boost::asio::posix::stream_descriptor>(queue.context(), inotify.get());
        fd = inotify.release();  // owned by the stream descriptor from here on
        waitForEvents();
        return true;
    }

    void waitForEvents() {
        VAZADAR_DCHECK_ON(queue);
        if (!descriptor) return;
        std::weak_ptr<Impl> weak = shared_from_this();
        descriptor->async_wait(boost::asio::posix::stream_descriptor::wait_read,
                               [weak](const boost::system::error_code& ec) {
                                   auto self = weak.lock();
                                   if (!self || ec || self->stopped) return;
                                   self->readEvents();
                                   self->waitForEvents();
                               });
    }

    size_t kernelWatchCount() const { return refs.size(); }

    // Adds one kernel watch for `path` on behalf of watch `id`; the wd or an errno.
    std::expected<int, int> addKernelWatch(FileWatchID id, const fs::path& path, uint32_t events, bool root) {
        VAZADAR_DCHECK_ON(queue);
        if (kernelWatchCount() >= options.maxWatches) return std::unexpected(ENOSPC);
        int wd = ::inotify_add_watch(fd, path.c_str(), kernelMask(events) | IN_MASK_ADD);
        if (wd < 0) return std::unexpected(errno);
        refs[wd].push_back(Ref{id, path, root});
        return wd;
    }

    void dropRef(int wd, FileWatchID id) {
        VAZADAR_DCHECK_ON(queue);
        auto it = refs.find(wd);
        if (it == refs.end()) return;
        auto& list = it->second;
        std::erase_if(list, [id](const Ref& r) { return r.id == id; });
        if (list.empty()) {
            refs.erase(it);
            ::inotify_rm_watch(fd, wd);
        }
    }

    void addSubfolders(FileWatchID id, Watch& watch, const fs::path& folder) {
        VAZADAR_DCHECK_ON(queue);
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_directory(typeError) || it->is_symlink(typeError)) {
                continue;
            }
            auto wd = addKernelWatch(id, it->path(), watch.options.events, false);
            if (!wd) {
                if (wd.error() == ENOSPC) return;
                continue;
            }
            watch.childWDs.insert(*wd);
        }
    }

    // Tries to arm a waiting watch; true when it is active afterwards.
    bool arm(FileWatchID id, Watch& watch, int* error) {
        VAZADAR_DCHECK_ON(queue);
        if (watch.rootWD) return true;
        auto wd = addKernelWatch(id, watch.path, watch.options.events, true);
        if (!wd) {
            if (error) *error = wd.error();
            return false;
        }
        watch.rootWD = *wd;
        if (watch.options.recursive) {
            struct stat st{};
            if (::stat(watch.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) addSubfolders(id, watch, watch.path);
        }
        return true;
    }

    void disarm(FileWatchID id, Watch& watch) {
        VAZADAR_DCHECK_ON(queue);
        if (watch.rootWD) dropRef(*watch.rootWD, id);
        watch.rootWD.reset();
        for (int wd : watch.childWDs) dropRef(wd, id);
        watch.childWDs.clear();
    }

    bool hasWaiting() const {
        for (const auto& [id, w] : watches)
            if (!w.rootWD) return true;
        return false;
    }

    void updateRetryTimer() {
        VAZADAR_DCHECK_ON(queue);
        bool waiting = hasWaiting();
        if (waiting && !retryTimer) {
            std::weak_ptr<Impl> weak = shared_from_this();
            retryTimer = queue.repeating(options.retryInterval, [weak] {
                if (auto self = weak.lock()) self->retryPass();
            });
        } else if (!waiting && retryTimer) {
            retryTimer->cancel();
            retryTimer.reset();
        }
    }

    void retryPass() {
        VAZADAR_DCHECK_ON(queue);
        if (stopped) return;
        for (auto& [id, watch] : watches) {
            if (watch.rootWD) continue;
            if (arm(id, watch, nullptr)) batch.push_back(FileEvent{id, watch.path, FileEventFlag::armed});
        }
        updateRetryTimer();
        scheduleFlush();
    }

    void readEvents() {
        VAZADAR_DCHECK_ON(queue);
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;  // EAGAIN: drained
            }
            if (n == 0) break;
            size_t offset = 0;
            while (offset + sizeof(inotify_event) <= static_cast<size_t>(n)) {
                inotify_event event;
                std::memcpy(&event, buffer + offset, sizeof event);
                size_t size = sizeof(inotify_event) + event.len;
                if (offset + size > static_cast<size_t>(n)) break;
                std::string name;
                if (event.len > 0) name.assign(buffer + offset + sizeof(inotify_event), strnlen(buffer + offset + sizeof(inotify_event), event.len));
                handleEvent(event.wd, event.mask, name);
                offset += size;
            }
        }
        updateRetryTimer();
        scheduleFlush();
    }

    void handleEvent(int wd, uint32_t mask, const std::string& name) {
        VAZADAR_DCHECK_ON(queue);
        if (mask & IN_Q_OVERFLOW) {
            for (const auto& [id, watch] : watches) batch.push_back(FileEvent{id, watch.path, FileEventFlag::overflow});
            return;
        }
        auto it = refs.find(wd);
        if (it == refs.end()) return;  // a watch we already dropped
        std::vector<Ref> list = it->second;
        bool selfGone = mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT);
        if (mask & IN_IGNORED) refs.erase(it);  // the kernel already dropped it
        uint32_t flags = flagsFor(mask);
        for (const Ref& ref : list) {
            auto watchIt = watches.find(ref.id);
            if (watchIt == watches.end()) continue;
            Watch& watch = watchIt->second;
            fs::path path = name.empty() ? ref.path : ref.path / name;
            if (selfGone) {
                if (ref.root) {
                    FileEvent event{ref.id, watch.path, flags & (FileEventFlag::selfRemoved | FileEventFlag::selfMoved | FileEventFlag::isDirectory)};
                    disarm(ref.id, watch);
                    batch.push_back(std::move(event));
                    if (!watch.options.rearm) watches.erase(watchIt);
                } else {
                    // A subfolder went away; its parent reports the entry event.
                    watch.childWDs.erase(wd);
                    dropRef(wd, ref.id);
                }
                continue;
            }
            if (watch.options.recursive && (mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO))) {
                auto child = addKernelWatch(ref.id, path, watch.options.events, false);
                if (child) {
                    watch.childWDs.insert(*child);
                    addSubfolders(ref.id, watch, path);
                }
            }
            uint32_t reported = flags & (watch.options.events | alwaysReported | FileEventFlag::isDirectory);
            if (reported & ~FileEventFlag::isDirectory) batch.push_back(FileEvent{ref.id, std::move(path), reported});
        }
    }

    void scheduleFlush() {
        VAZADAR_DCHECK_ON(queue);
        if (batch.empty() || stopped) return;
        if (options.latency <= 0) {
            flush();
            return;
        }
        if (flushTimer) return;
        std::weak_ptr<Impl> weak = shared_from_this();
        flushTimer = queue.asyncAfter(options.latency, [weak] {
            if (auto self = weak.lock()) {
                self->flushTimer.reset();
                self->flush();
            }
        });
    }

    void flush() {
        VAZADAR_DCHECK_ON(queue);
        if (batch.empty() || stopped) return;
        std::vector<FileEvent> events;
        events.swap(batch);
        // A copy: the handler may stop or destroy the watcher.
        Handler current = handler;
        if (current) current(std::move(events));
    }

    void shutdown() {
        VAZADAR_DCHECK_ON(queue);
        if (stopped) return;
        stopped = true;
        if (flushTimer) flushTimer->cancel();
        if (retryTimer) retryTimer->cancel();
        flushTimer.reset();
        retryTimer.reset();
        watches.clear();
        refs.clear();
        batch.clear();
        if (descriptor) {
            boost::system::error_code ec;
            descriptor->close(ec);  // closes the inotify fd and every watch with it
            descriptor.reset();
        }
        fd = -1;
        handler = nullptr;
    }
};

FileWatcher::FileWatcher(SerialQueue& queue, Handler onEvents) : FileWatcher(queue, std::move(onEvents), Options{}) {}

FileWatcher::FileWatcher(SerialQueue& queue, Handler onEvents, Options options)
    : queue_(queue), impl_(std::make_shared<Impl>(queue, std::move(onEvents), options)) {
    queue_.sync([this] {
        if (!impl_->open()) impl_->stopped = true;
    });
}

FileWatcher::~FileWatcher() { stop(); }

std::expected<FileWatchID, int> FileWatcher::watch(const fs::path& path, FileWatchOptions options) {
    return queue_.sync([&]() -> std::expected<FileWatchID, int> {
        Impl& impl = *impl_;
        if (impl.stopped || impl.fd < 0) return std::unexpected(EBADF);
        FileWatchID id = impl.nextID++;
        Impl::Watch watch{path, options, std::nullopt, {}};
        int error = 0;
        bool armed = impl.arm(id, watch, &error);
        if (!armed && !options.rearm) {
            // Nothing was registered under this id.
            return std::unexpected(error);
        }
        impl.watches.emplace(id, std::move(watch));
        impl.updateRetryTimer();
        return id;
    });
}

void FileWatcher::unwatch(FileWatchID id) {
    queue_.sync([&] {
        Impl& impl = *impl_;
        auto it = impl.watches.find(id);
        if (it == impl.watches.end()) return;
        impl.disarm(id, it->second);
        impl.watches.erase(it);
        std::erase_if(impl.batch, [id](const FileEvent& e) { return e.watch == id; });
        impl.updateRetryTimer();
    });
}

bool FileWatcher::isArmed(FileWatchID id) const {
    return queue_.sync([&] {
        auto it = impl_->watches.find(id);
        return it != impl_->watches.end() && it->second.rootWD.has_value();
    });
}

size_t FileWatcher::watchCount() const {
    return queue_.sync([&] { return impl_->watches.size(); });
}

void FileWatcher::retryNow() {
    queue_.sync([&] { impl_->retryPass(); });
}

void FileWatcher::stop() {
    queue_.sync([&] { impl_->shutdown(); });
}

}  // namespace vazadar
