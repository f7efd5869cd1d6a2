#include "VazadarContracts/Services/Inert/InertTestInputDriver.hpp"

namespace vazadar {

TestInputStatus InertTestInputDriver::status() const { return {}; }
void InertTestInputDriver::invalidate(int) {}
void InertTestInputDriver::handle(std::string_view, std::string_view,
                                  ServiceResultCompletion<TestInputReply> completion) {
    callCompletion(completion, TestInputReply{});
}

}  // namespace vazadar
