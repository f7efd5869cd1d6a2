#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/TestInputDriving.hpp"

namespace vazadar {

class InertTestInputDriver final : public TestInputDriving {
public:
    TestInputStatus status() const override;
    void invalidate(int status) override;
    void handle(std::string_view action, std::string_view body,
                ServiceResultCompletion<TestInputReply> completion) override;
};

}  // namespace vazadar
