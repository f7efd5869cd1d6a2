#include "VazadarPlatform/Net/UnixStreamSocket.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

bool UnixStreamSocket::Transfer::wouldBlock() const {
    return count < 0 && (error == EAGAIN || error == EWOULDBLOCK);
}

bool UnixStreamSocket::isTrusted(const std::string& path) {
    struct stat socketStat {};
    if (path.empty() || ::lstat(path.c_str(), &socketStat) != 0) return false;
    if (!S_ISSOCK(socketStat.st_mode) || socketStat.st_uid != ::geteuid()) return false;
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    struct stat folderStat {};
    if (::lstat(folder.c_str(), &folderStat) != 0) return false;
    if (!S_ISDIR(folderStat.st_mode) || folderStat.st_uid != ::geteuid()) return false;
    return (folderStat.st_mode & 077) == 0;
}

std::shared_ptr<UnixStreamSocket> UnixStreamSocket::connect(const std::string& path, SerialQueue& queue) {
    auto address = unixSocketAddress(path);
    if (!address) return nullptr;
    UniqueFD fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (!fd) return nullptr;
    if (::fcntl(fd.get(), F_SETFD, FD_CLOEXEC) != 0) return nullptr;
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) return nullptr;
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), length) != 0) return nullptr;
    ucred peer{};
    socklen_t peerLength = sizeof(peer);
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0) return nullptr;
    if (peer.uid != ::geteuid()) return nullptr;
    return std::shared_ptr<UnixStreamSocket>(new UnixStreamSocket(fd.release(), queue));
}

UnixStreamSocket::UnixStreamSocket(int fd, SerialQueue& queue) : stream_(queue.context(), fd) {}

UnixStreamSocket::~UnixStreamSocket() {
    boost::system::error_code ignored;
    stream_.close(ignored);
}

int UnixStreamSocket::descriptor() const { return open_ ? const_cast<UnixStreamSocket*>(this)->stream_.native_handle() : -1; }

UnixStreamSocket::Transfer UnixStreamSocket::receive(std::span<char> into) {
    if (!open_) return {-1, EBADF};
    ssize_t count = ::recv(stream_.native_handle(), into.data(), into.size(), 0);
    return {count, count < 0 ? errno : 0};
}

UnixStreamSocket::Transfer UnixStreamSocket::send(std::string_view bytes) {
    if (!open_) return {-1, EBADF};
    ssize_t count = ::send(stream_.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return {count, count < 0 ? errno : 0};
}

void UnixStreamSocket::waitReadable(std::function<void()> ready) {
    if (!open_) return;
    std::weak_ptr<UnixStreamSocket> weak = weak_from_this();
    stream_.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                       [weak, ready = std::move(ready)](const boost::system::error_code& error) {
                           auto self = weak.lock();
                           if (error || !self || !self->open_) return;
                           ready();
                       });
}

void UnixStreamSocket::waitWritable(std::function<void()> ready) {
    if (!open_ || writeWaiting_) return;
    writeWaiting_ = true;
    std::weak_ptr<UnixStreamSocket> weak = weak_from_this();
    stream_.async_wait(boost::asio::posix::stream_descriptor::wait_write,
                       [weak, ready = std::move(ready)](const boost::system::error_code& error) {
                           auto self = weak.lock();
                           if (!self) return;
                           self->writeWaiting_ = false;
                           if (error || !self->open_) return;
                           ready();
                       });
}

void UnixStreamSocket::close() {
    if (!open_) return;
    open_ = false;
    boost::system::error_code ignored;
    stream_.cancel(ignored);
    stream_.close(ignored);
}

}  // namespace vazadar
