#pragma once
#include <string>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar::layouttest {

using testing::session;

inline SubagentSnapshot subagent(std::string id, int64_t slot, std::string parentUID,
                                 SessionActivity activity = SessionActivity::thinking) {
    SubagentSnapshot s;
    s.id = std::move(id);
    s.parentUID = std::move(parentUID);
    s.name = "sub " + s.id;
    s.activity = activity;
    s.slot = slot;
    return s;
}

inline PendingQuestionInfo questions(size_t count, size_t options = 3, bool multi = false) {
    PendingQuestionInfo info;
    info.requestID = "req-1";
    info.digest = "digest-1";
    info.requestedAt = Date{1000};
    info.maxAgeSeconds = 600;
    for (size_t q = 0; q < count; ++q) {
        QuestionSpec spec;
        spec.text = "Question text " + std::to_string(q);
        spec.header = "H" + std::to_string(q);
        spec.multiSelect = multi;
        for (size_t o = 0; o < options; ++o) spec.options.push_back({"opt" + std::to_string(o), "desc" + std::to_string(o)});
        info.questions.push_back(spec);
    }
    return info;
}

}  // namespace vazadar::layouttest
