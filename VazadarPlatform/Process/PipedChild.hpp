#pragma once
// A child program spoken to over its standard input and output, driven by one io_context (a
// serial queue's): its output arrives in pieces on that context, its exit is seen there through
// a pidfd, and its input takes single non-blocking writes. Standard error goes to /dev/null.
// Create, write to and destroy it only on the context's thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>

namespace vazadar {

class PipedChild {
public:
    struct Handlers {
        // A piece of standard output; an empty piece is its end (or a read error).
        std::function<void(std::string_view)> onOutput;
        // The child exited (reaped).
        std::function<void()> onExit;
    };

    // Starts the child in its own process group with `environment` as its whole environment,
    // or ours. The error is posix_spawn's or pipe's error number.
    static std::expected<std::unique_ptr<PipedChild>, int> start(
        boost::asio::io_context& context, const std::filesystem::path& executable, const std::vector<std::string>& arguments,
        const std::optional<std::map<std::string, std::string>>& environment, Handlers handlers);

    // Terminates the child's group when it still runs and reaps it in the background; no handler
    // runs after this.
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    int32_t pid() const { return pid_; }
    // One write(2) to the non-blocking input; false when it wrote fewer bytes than given (a full
    // pipe included), failed or the input is closed. A reader that left gives false, no signal.
    bool write(std::string_view bytes);

    struct Parts;

private:
    PipedChild() = default;

    int32_t pid_ = -1;
    std::shared_ptr<Parts> parts_;
};

}  // namespace vazadar
