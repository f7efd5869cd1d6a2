#pragma once
// An owned file descriptor: closed once, when the owner goes or is reset.
#include <utility>

namespace vazadar {

class UniqueFD {
public:
    UniqueFD() = default;
    explicit UniqueFD(int fd) : fd_(fd) {}
    UniqueFD(UniqueFD&& other) noexcept : fd_(other.release()) {}
    UniqueFD& operator=(UniqueFD&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFD(const UniqueFD&) = delete;
    UniqueFD& operator=(const UniqueFD&) = delete;
    ~UniqueFD() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }

    // Gives up ownership without closing.
    int release() { return std::exchange(fd_, -1); }
    // Closes what it holds and takes `fd`.
    void reset(int fd = -1);
    // Closes now and reports close(2)'s result (0, or -1 with errno set); -1 gives 0.
    int close();

private:
    int fd_ = -1;
};

}  // namespace vazadar
