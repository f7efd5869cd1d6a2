// Stands in for the Antigravity app's language server in the process table: takes the
// server's flags, listens on 127.0.0.1, writes its port to $AGY_PORT_FILE and serves a root
// page naming $AGY_PAGE_VERSION and the token of "--csrf_token" (else $AGY_PAGE_TOKEN).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string token;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--csrf_token") == 0) token = argv[i + 1];
    if (token.empty() && std::getenv("AGY_PAGE_TOKEN")) token = std::getenv("AGY_PAGE_TOKEN");
    const char* version = std::getenv("AGY_PAGE_VERSION");
    const char* portFile = std::getenv("AGY_PORT_FILE");
    if (!version || !portFile) return 2;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) return 3;
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    std::string temp = std::string(portFile) + ".tmp";
    if (FILE* out = std::fopen(temp.c_str(), "w")) {
        std::fprintf(out, "%u\n", ntohs(address.sin_port));
        std::fclose(out);
        std::rename(temp.c_str(), portFile);
    }

    std::string page = std::string(R"(<script>{"productName":"antigravity","appVersion":")") + version +
                       R"(","csrfToken":")" + token + R"("}</script><script src="/main.js"></script>)";
    std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(page.size()) + "\r\n\r\n" + page;
    for (;;) {
        int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        char buffer[4096];
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t sent = 0;
        while (sent < response.size()) {
            ssize_t n = ::write(client, response.data() + sent, response.size() - sent);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(client);
    }
}
