#include "tests/support/PendingResponse.hpp"

#include <chrono>
#include <utility>

namespace vazadar::testing {

PendingResponse::PendingResponse(HookSocketClient& client, std::string_view request, std::function<void()> arrived)
    : client_(client), response_(promise_.get_future().share()) {
    client_.write(request);
    reader_ = std::thread([this, arrived = std::move(arrived)] {
        promise_.set_value(client_.readResponse());
        if (arrived) arrived();
    });
}

PendingResponse::~PendingResponse() {
    if (!ready()) client_.shutdown();
    reader_.join();
}

bool PendingResponse::ready() const { return response_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

std::optional<std::string> PendingResponse::get() { return response_.get(); }

}  // namespace vazadar::testing
