#include "tests/VazadarSessions/Sources/Antigravity/FakeDevTools.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace vazadar::antigravity_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct FakeDevTools::State {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::mutex lock;
    std::vector<JSONValue> commands;
    uint16_t closeCode = 0;
    std::shared_ptr<tcp::socket> current;
    bool stopping = false;
};

FakeDevTools::FakeDevTools(Script script) : script_(std::move(script)), state_(std::make_unique<State>()) {
    tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen();
    port_ = state_->acceptor.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

FakeDevTools::~FakeDevTools() {
    {
        std::lock_guard guard(state_->lock);
        state_->stopping = true;
        beast::error_code ignored;
        if (state_->current) state_->current->shutdown(tcp::socket::shutdown_both, ignored);
    }
    {
        asio::io_context io;
        tcp::socket wake(io);
        beast::error_code ignored;
        wake.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port_), ignored);
    }
    thread_.join();
}

std::vector<JSONValue> FakeDevTools::commands() {
    std::lock_guard guard(state_->lock);
    return state_->commands;
}

uint16_t FakeDevTools::closeCode() {
    std::lock_guard guard(state_->lock);
    return state_->closeCode;
}

void FakeDevTools::serve() {
    for (;;) {
        auto socket = std::make_shared<tcp::socket>(state_->io);
        beast::error_code error;
        state_->acceptor.accept(*socket, error);
        {
            std::lock_guard guard(state_->lock);
            if (error || state_->stopping) return;
            state_->current = socket;
        }
        websocket::stream<tcp::socket&> ws(*socket);
        ws.accept(error);
        while (!error) {
            beast::flat_buffer buffer;
            ws.read(buffer, error);
            if (error == websocket::error::closed) {
                std::lock_guard guard(state_->lock);
                state_->closeCode = static_cast<uint16_t>(ws.reason().code);
                break;
            }
            if (error) break;
            auto command = JSONValue::decode(beast::buffers_to_string(buffer.data()));
            if (!command) break;
            {
                std::lock_guard guard(state_->lock);
                state_->commands.push_back(*command);
            }
            for (const auto& reply : script_(*command)) {
                ws.text(true);
                ws.write(asio::buffer(reply), error);
                if (error) break;
            }
        }
    }
}

}  // namespace vazadar::antigravity_test
