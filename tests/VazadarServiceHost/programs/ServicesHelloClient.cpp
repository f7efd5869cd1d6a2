// Connects to a services socket, sends each line given after the socket path and prints the
// line it gets back for each (stops when the helper closes first). Copied into a temp install
// to stand for the application, or elsewhere to stand for any other program.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 3;
    for (int i = 2; i < argc; ++i) {
        std::string line = std::string(argv[i]) + "\n";
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return 4;
        std::string reply;
        char c = 0;
        bool ended = false;
        while (true) {
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n') {
                ended = true;
                break;
            }
            reply.push_back(c);
        }
        std::fputs(reply.c_str(), stdout);
        if (!ended) return 0;
        if (i + 1 < argc) std::fputc('\n', stdout);
    }
    return 0;
}
