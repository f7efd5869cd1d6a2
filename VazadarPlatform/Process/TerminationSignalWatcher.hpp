#pragma once
// SIGTERM, SIGINT and (unless left out) SIGHUP delivered to a handler on a thread of its own (an Asio
// signal_set), never inside an asynchronous signal handler, so the handler may take locks,
// wait and write to devices.
#include <functional>
#include <memory>
#include <thread>

namespace vazadar {

class TerminationSignalWatcher {
public:
    // Starts watching now; `handler` gets the signal number on the watcher's thread. Without
    // `hangUp`, SIGHUP keeps its default action.
    explicit TerminationSignalWatcher(std::function<void(int)> handler, bool hangUp = true);
    // Stops the thread; the signals' dispositions go back to what they were.
    ~TerminationSignalWatcher();
    TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
    TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

    // Writes to closed sockets and pipes fail with EPIPE instead of ending the process.
    static void ignoreBrokenPipe();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace vazadar
