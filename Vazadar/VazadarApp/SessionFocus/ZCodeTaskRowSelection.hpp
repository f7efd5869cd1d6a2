#pragma once
// Finds a task's row in the ZCode app's sidebar and presses it: by the task id its
// identifiers carry, else by its title, after checking the row has not changed since read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vazadar/VazadarApp/SessionFocus/ZCodeAccessibilityTree.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusBudget.hpp"

namespace vazadar {

// The task id an identifier carries: "task:", "task-" or "task/" dropped once, then it must
// start with "sess_".
std::optional<std::string> normalizedZCodeTaskID(std::string_view identifier);

// True when a row was pressed. Blocks for at most the budget.
bool selectZCodeTaskRow(int32_t pid, const std::string& taskID, const std::optional<std::string>& title,
                        ZCodeAccessibilityTree& tree, const ZCodeFocusBudget& budget);

}  // namespace vazadar
