#pragma once
// A stand-in services peer on a Unix socket for the protocol's edge cases the real helper
// never shows (refusals, split or slow lines, a silent peer): each connection runs `script`
// on the peer's queue, which reads and writes lines with the helpers below. Every line read
// is recorded.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar::testing {

class ScriptedServicesPeer {
public:
    class Connection {
    public:
        Connection(ScriptedServicesPeer& peer, int fd) : peer_(peer), fd_(fd) {}
        // The next line, without its line feed; empty at the end of the stream.
        std::string readLine() {
            for (;;) {
                if (auto end = buffer_.find('\n'); end != std::string::npos) {
                    std::string line = buffer_.substr(0, end);
                    buffer_.erase(0, end + 1);
                    peer_.record(line);
                    return line;
                }
                char chunk[65536];
                const ssize_t got = ::read(fd_, chunk, sizeof chunk);
                if (got <= 0) return {};
                buffer_.append(chunk, static_cast<size_t>(got));
            }
        }
        void write(std::string_view bytes) {
            while (!bytes.empty()) {
                const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (sent <= 0) return;
                bytes.remove_prefix(static_cast<size_t>(sent));
            }
        }
        void writeLine(const std::string& line) { write(line + "\n"); }
        // Reads the hello and welcomes it.
        void welcome() {
            readLine();
            writeLine(R"({"type":"welcome","protocol":1})");
        }
        // Answers each request line with `reply(line)` until the stream ends.
        void answerEach(const std::function<std::string(const std::string&)>& reply) {
            for (std::string line = readLine(); !line.empty(); line = readLine()) writeLine(reply(line));
        }

    private:
        ScriptedServicesPeer& peer_;
        int fd_;
        std::string buffer_;
    };

    ScriptedServicesPeer(const std::string& path, std::function<void(Connection&)> script) : script_(std::move(script)) {
        auto listening = UnixSocketListener::listen(
            path, queue_,
            [this](UniqueFD fd) {
                // The script reads and writes in turn: a blocking descriptor.
                ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
                Connection connection(*this, fd.get());
                {
                    std::lock_guard guard(mutex_);
                    open_.insert(fd.get());
                }
                script_(connection);
                std::lock_guard guard(mutex_);
                open_.erase(fd.get());
            },
            [] {});
        if (listening) listener_ = *listening;
    }
    ~ScriptedServicesPeer() {
        // A script waiting for a client that is still connected ends now.
        {
            std::lock_guard guard(mutex_);
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        queue_.sync([this] {
            if (listener_) listener_->stop();
        });
        queue_.stop();
    }
    bool listening() const { return listener_ != nullptr; }
    std::vector<std::string> lines() const {
        std::lock_guard guard(mutex_);
        return lines_;
    }
    void record(const std::string& line) {
        std::lock_guard guard(mutex_);
        lines_.push_back(line);
    }

private:
    SerialQueue queue_{"test.scripted-services-peer"};
    std::function<void(Connection&)> script_;
    std::shared_ptr<UnixSocketListener> listener_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::set<int> open_;
};

}  // namespace vazadar::testing
