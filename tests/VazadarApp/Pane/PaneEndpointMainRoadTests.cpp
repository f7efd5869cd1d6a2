// A pane client drives the real controller: it declares itself visible and follows the real
// worker's tiles, opens a session with a held permission request, sees the focus canvas and
// allows it, while the same long press from a process of the session's own agent is refused.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"
#include "tests/support/PendingResponse.hpp"
#include "tests/support/TempFolder.hpp"

extern char** environ;

namespace vazadar {
namespace {

using testing::HookSocketClient;
using testing::KeyActionRig;

const std::string paneToken(64, 'c');

std::string paneRequest(const std::string& method, const std::string& target, const std::string& body = "") {
    return method + " " + target + " HTTP/1.1\r\nHost: pane\r\nAuthorization: Bearer " + paneToken +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A stand-in agent: a shell that waits on a FIFO, then runs curl against the pane endpoint as
// its own child, and stays alive.
class StandInAgent {
public:
    StandInAgent(const std::filesystem::path& folder, const std::string& socket) : folder_(folder) {
        fifo_ = folder / "go";
        ::mkfifo(fifo_.c_str(), 0600);
        const std::string script = "read line < \"$0\"; curl -s --max-time 10 --unix-socket \"$1\" -H \"Authorization: Bearer " +
                                   paneToken + "\" -d @\"$2\" -o \"$3\" -w '%{http_code}' http://pane/v1/pane/input > \"$4\"; "
                                   "exec sleep 120";
        const std::string body = (folder / "body").string(), out = (folder / "out").string(), code = (folder / "code").string();
        std::vector<std::string> args{"/bin/sh", "-c", script, fifo_.string(), socket, body, out, code};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~StandInAgent() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // Has the agent's own child send `body` to the input route.
    void send(const std::string& body) {
        testing::writeFile(folder_ / "body", body);
        std::ofstream(fifo_) << "go\n";
    }
    std::optional<std::string> code() const {
        auto text = testing::readFile(folder_ / "code");
        if (text.size() < 3) return std::nullopt;
        return text;
    }
    std::string body() const { return testing::readFile(folder_ / "out"); }

private:
    std::filesystem::path folder_, fifo_;
    pid_t pid_ = 0;
};

class PaneMainRoad : public ::testing::Test {
protected:
    PaneMainRoad()
        : rig([this](AppController::TestConfiguration& test) {
              test.paneEndpoint = PaneEndpointPaths{socket(), folder / "pane-endpoint.json", paneToken};
          }) {}

    std::string socket() const { return (folder / "pane.sock").string(); }

    // Sends one request while the test thread runs the main queue.
    std::string exchange(HookSocketClient& client, const std::string& request) {
        testing::PendingResponse answer(client, request, [main = rig.rig.main] { main->post([] {}); });
        rig.rig.runUntil([&] { return answer.ready(); });
        return answer.get().value_or("");
    }

    // Long-polls the state as a visible keypad pane until a document satisfies `done`.
    template <class F>
    std::optional<JSONValue> follow(HookSocketClient& client, F done) {
        for (int polls = 0; polls < 200; ++polls) {
            const auto answer = exchange(client, paneRequest("GET", "/v1/pane/state?afterSeq=" + std::to_string(seq_) +
                                                                        "&visible=1&formFactor=keypad&timeoutMs=2000"));
            if (testing::statusOf(answer) != 200) continue;
            auto state = JSONValue::decode(testing::bodyOf(answer));
            if (!state) return std::nullopt;
            seq_ = *state->member("seq")->intValue();
            if (done(*state)) return *state;
        }
        return std::nullopt;
    }
    static std::optional<DecodedImage> decodedImage(const JSONValue& tile) {
        const auto* b64 = tile.member("b64");
        if (!b64 || !b64->stringValue()) return std::nullopt;
        const auto bytes = base64Decode(*b64->stringValue());
        if (!bytes) return std::nullopt;
        return decodeJPEG(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    }

    int64_t seq_ = 0;
    testing::TempFolder folder{"pm"};
    KeyActionRig rig;
};

TEST_F(PaneMainRoad, AClientOpensTheSessionAndOnlyAnUnrelatedClientMayAllow) {
    if (std::system("command -v curl >/dev/null 2>&1") != 0) GTEST_SKIP() << "curl is not installed";
    StandInAgent agent(folder.path(), socket());
    ASSERT_GT(agent.pid(), 0);
    const std::string sessionID = "pane-road";
    testing::writeFile(rig.rig.home.root() / ".claude" / "sessions" / (std::to_string(agent.pid()) + ".json"),
                       R"({"pid":)" + std::to_string(agent.pid()) + R"(,"sessionId":")" + sessionID + R"(","cwd":"/tmp"})");

    auto& controller = rig.start();
    auto* bridge = controller.paneBridge();
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->serving());
    ASSERT_TRUE(std::filesystem::exists(folder / "pane-endpoint.json"));

    auto hook = rig.hold(testing::bashRequest(sessionID));
    auto session = rig.waiting(sessionID, SessionActivity::waitingPermission);
    ASSERT_TRUE(session);
    ASSERT_TRUE(rig.rig.runUntil([&] {
        for (const auto& s : controller.sessions())
            if (s.id == sessionID && s.pid == agent.pid()) return true;
        return false;
    })) << "the registry row gives the session its agent process";

    // The client follows the host state, then holds the session's key down: the focus view opens.
    auto client = HookSocketClient::unixSocket(socket());
    // Ready without a frame yet: even a first poll waits.
    EXPECT_EQ(testing::statusOf(exchange(client, paneRequest("GET", "/v1/pane/state?afterSeq=0&timeoutMs=0"))), 204);
    std::optional<int> key;
    rig.rig.runUntil([&] {
        for (int k = 0; k < 8 && !key; ++k)
            if (auto shown = controller.session(k); shown && shown->uid() == session->uid()) key = k;
        return key.has_value();
    });
    ASSERT_TRUE(key);

    // Declaring visibility turns pane rendering on: the real worker's grid tiles arrive and decode.
    const auto grid = follow(client, [](const JSONValue& state) {
        const auto* tiles = state.member("tiles");
        return *state.member("mode") == JSONValue("grid") && tiles && tiles->objectValue() &&
               tiles->objectValue()->size() == 9;
    });
    ASSERT_TRUE(grid);
    for (const auto& [name, tile] : *grid->member("tiles")->objectValue()) {
        const auto image = decodedImage(tile);
        ASSERT_TRUE(image) << "key " << name;
        EXPECT_EQ(image->width, *tile.member("w")->intValue());
        EXPECT_EQ(image->height, *tile.member("h")->intValue());
    }
    const uint64_t epoch = bridge->server().currentEpoch();
    auto opened = exchange(client, paneRequest("POST", "/v1/pane/input",
                                               R"({"epoch":)" + std::to_string(epoch) + R"(,"kind":"key","key":)" +
                                                   std::to_string(*key) + R"(,"event":"longPress"})"));
    EXPECT_EQ(testing::bodyOf(opened), R"({"ok":true,"dispatched":true,"epoch":)" + std::to_string(epoch) + "}");
    ASSERT_TRUE(rig.rig.runUntil([&] { return controller.padMode() == PadMode::focus(session->uid()); }));

    // The real worker's pane step: the focus view as one canvas with its hit boxes.
    const auto shown = follow(client, [](const JSONValue& state) {
        return *state.member("mode") == JSONValue("focus") && state.member("focusCanvas") &&
               state.member("focusHitboxes");
    });
    ASSERT_TRUE(shown);
    const auto canvas = decodedImage(*shown->member("focusCanvas"));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width, *shown->member("focusCanvas")->member("w")->intValue());
    EXPECT_EQ(canvas->height, *shown->member("focusCanvas")->member("h")->intValue());
    bool allowBox = false;
    for (const auto& box : *shown->member("focusHitboxes")->arrayValue())
        allowBox = allowBox || *box.member("id") == JSONValue("allow-8");
    EXPECT_TRUE(allowBox);
    const uint64_t focusEpoch = static_cast<uint64_t>(*shown->member("epoch")->intValue());
    const std::string allow = R"({"epoch":)" + std::to_string(focusEpoch) + R"(,"kind":"key","key":8,"event":"longPress"})";

    // The agent's own child is refused and logged; the call stays held.
    ::testing::internal::CaptureStderr();
    agent.send(allow);
    const bool refused = rig.rig.runUntil([&] { return agent.code().has_value(); });
    const auto log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(refused);
    EXPECT_EQ(agent.code(), std::optional<std::string>("403"));
    EXPECT_EQ(agent.body(), R"({"error":"forbidden_peer"})");
    EXPECT_NE(log.find("pane decision: refused for client pid"), std::string::npos) << log;
    EXPECT_NE(log.find("descendant of agent pid " + std::to_string(agent.pid())), std::string::npos) << log;
    EXPECT_FALSE(hook->answered());
    ASSERT_TRUE(controller.focusedSession() && controller.focusedSession()->pendingApproval);

    // A stale presented request is refused: an epoch from before the focus frame.
    auto stale = exchange(client, paneRequest("POST", "/v1/pane/input",
                                              R"({"epoch":)" + std::to_string(epoch) + R"(,"kind":"key","key":8,"event":"longPress"})"));
    EXPECT_EQ(testing::statusOf(stale), 409);

    // The same long press from an unrelated client answers the held call with allow.
    auto allowed = exchange(client, paneRequest("POST", "/v1/pane/input", allow));
    EXPECT_EQ(testing::bodyOf(allowed), R"({"ok":true,"dispatched":true,"epoch":)" + std::to_string(focusEpoch) + "}");
    ASSERT_TRUE(rig.rig.runUntil([&] { return hook->answered(); }));
    EXPECT_EQ(hook->decision(), "allow");
}

}  // namespace
}  // namespace vazadar
