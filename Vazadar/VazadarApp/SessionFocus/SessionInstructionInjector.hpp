#pragma once
// Types an instruction from the phone into an idle session: into its terminal through the
// terminal back end, or into the composer of the agent's desktop app through the
// accessibility tree, and presses the app's send button. Blocks its caller's thread (never
// the main thread) for at most about the 1.5-second budget of the desktop paths.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/SessionFocus/AwayInstructionRefusal.hpp"
#include "Vazadar/VazadarApp/SessionFocus/RunningApplications.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalInstructionDelivering.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeAccessibilityTree.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusBudget.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Accessibility/AccessibilityAccess.hpp"

namespace vazadar {

class SessionInstructionInjector {
public:
    using Result = std::expected<void, AwayInstructionRefusal>;
    using Title = std::optional<std::string>;

    static constexpr std::string_view forbiddenCharacterMessage = "forbidden control character in instruction";
    // Seconds each desktop injection may take.
    static constexpr double desktopBudget = 1.5;

    struct Dependencies {
        std::function<std::optional<int32_t>(const std::string&)> runningAppPID;
        std::function<Title(const std::string&)> zcodeTaskTitle;
        std::function<Title(const std::string&)> kimiSessionTitle;
        std::function<TerminalInstructionOutcome(const std::string&, const SessionSnapshot&)> sendTerminal;
        std::function<Result(int32_t, const SessionSnapshot&, const Title&, const std::string&)> injectZCode;
        std::function<Result(int32_t, const SessionSnapshot&, const Title&, const std::string&)> injectKimi;
        std::function<Result(int32_t, const SessionSnapshot&, const std::string&)> injectAntigravity;
    };

    // The dependencies over the real accessibility layer, terminal back end and process table.
    // `clock` replaces the monotonic clock of the budgets (tests).
    static Dependencies standardDependencies(std::shared_ptr<AccessibilityAccess> access,
                                             std::shared_ptr<TerminalInstructionDelivering> terminal,
                                             RunningApplications applications,
                                             std::function<Title(const std::string&)> zcodeTaskTitle,
                                             std::function<Title(const std::string&)> kimiSessionTitle,
                                             ZCodeFocusBudget::Clock clock = {});

    explicit SessionInstructionInjector(Dependencies deps) : deps_(std::move(deps)) {}

    Result inject(const std::string& text, const SessionSnapshot& session) const;

    // U+0000 to U+0008, U+000B to U+001F, U+007F to U+009F; tab and line feed are allowed.
    static bool containsForbiddenControlCharacter(std::string_view text);

    static Result injectIntoZCode(AccessibilityAccess& access, int32_t pid, const SessionSnapshot& session,
                                  const Title& title, const std::string& text, ZCodeFocusBudget::Clock clock);
    static Result injectIntoKimi(AccessibilityAccess& access, int32_t pid, const SessionSnapshot& session,
                                 const Title& title, const std::string& text, ZCodeFocusBudget::Clock clock);
    static Result injectIntoAntigravity(AccessibilityAccess& access, int32_t pid, const std::string& text,
                                        ZCodeFocusBudget::Clock clock);

    static Result typeIntoComposer(int32_t pid, const std::string& text, ZCodeAccessibilityTree& tree,
                                   const ZCodeFocusBudget& budget, bool preferProseMirror);

    struct Button {
        ZCodeAccessibilityTree::ElementID id = 0;
        std::optional<ZCodeAccessibilityTree::ElementID> parent{};
        std::string identifier{};
        std::vector<std::string> labels{};
    };
    static std::optional<Button> sendButton(const std::vector<Button>& buttons,
                                            const std::optional<ZCodeAccessibilityTree::ElementID>& composerParent);

private:
    Dependencies deps_;
};

}  // namespace vazadar
