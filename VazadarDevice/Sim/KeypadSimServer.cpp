#include "VazadarDevice/Sim/KeypadSimServer.hpp"

#include <cstring>

#include "VazadarPlatform/Net/SeqPacketSocket.hpp"
#include "VazadarPlatform/Tasks/FDPoll.hpp"

namespace vazadar {

KeypadSimServer::KeypadSimServer(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath)
    : sim_(std::move(sim)), path_(std::move(socketPath)) {}

KeypadSimServer::~KeypadSimServer() { stop(); }

std::expected<void, std::string> KeypadSimServer::start() {
    if (!SeqPacketSocket::fitsAddress(path_)) return std::unexpected("socket path is empty or longer than 107 bytes");
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
        if (!SeqPacketSocket::ownSocketInode(path_))
            return std::unexpected("refusing to replace " + path_.string() + ": not a socket of ours");
        if (SeqPacketSocket::connect(path_)) return std::unexpected("another simulator already listens on " + path_.string());
        std::filesystem::remove(path_, ec);
    }
    auto listening = SeqPacketSocket::listen(path_, 4);
    if (!listening) {
        const auto& failure = listening.error();
        if (failure.step == SocketFailure::Step::socket) return std::unexpected(std::string("socket: ") + std::strerror(failure.error));
        return std::unexpected("listen on " + path_.string() + ": " + std::strerror(failure.error));
    }
    listenFD_ = std::move(*listening);
    thread_ = std::thread([this] {
        for (;;) {
            PollItem items[2] = {{listenFD_.get()}, {wake_.fd()}};
            if (pollFDs(items, -1) < 0) return;
            if (items[1].ready()) return;
            if (items[0].readable) {
                if (UniqueFD fd = SeqPacketSocket::accept(listenFD_.get())) sim_->attach(std::move(fd));
            }
        }
    });
    return {};
}

void KeypadSimServer::stop() {
    wake_.signal();
    if (thread_.joinable()) thread_.join();
    if (listenFD_) {
        listenFD_.reset();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    wake_.drain();
    sim_->disconnect();
}

}  // namespace vazadar
