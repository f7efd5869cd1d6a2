#include "VazadarPlatform/Process/TerminationSignalWatcher.hpp"

#include <csignal>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "VazadarPlatform/Tasks/ThreadName.hpp"

namespace vazadar {

struct TerminationSignalWatcher::State {
    boost::asio::io_context context;
    boost::asio::signal_set signals{context, SIGTERM, SIGINT};
    std::function<void(int)> handler;

    void arm() {
        signals.async_wait([this](const boost::system::error_code& error, int number) {
            if (error) return;
            handler(number);
            arm();
        });
    }
};

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void(int)> handler, bool hangUp)
    : state_(std::make_unique<State>()) {
    if (hangUp) state_->signals.add(SIGHUP);
    state_->handler = std::move(handler);
    state_->arm();
    thread_ = std::thread([state = state_.get()] {
        setCurrentThreadName("vazadar.signals");
        state->context.run();
    });
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
    state_->context.stop();
    if (thread_.joinable()) thread_.join();
}

void TerminationSignalWatcher::ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vazadar
