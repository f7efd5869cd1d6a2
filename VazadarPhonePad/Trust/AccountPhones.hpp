#pragma once
// The phones of the signed-in account that may act as phone pads for this computer: the
// account's list (fetched through the account code, cached in "account-phones.json", bound
// to its owner and trusted for at most 7 days on the monotonic clock), the phones the user
// confirmed or denied here ("confirmed-phones.json" beside it) and the pad engine's answers.
//
// One mutex guards everything; answers come from memory. Callbacks (onChange, onSignedOut,
// completions) always run after it is released. The fetch and the sleep are awaited without
// it; a fetch that completes after the owner changed or the list was dropped is thrown away.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Services/AccountPhoneListing.hpp"
#include "VazadarPhonePad/Trust/AccountPhonesSaved.hpp"
#include "VazadarPhonePad/Trust/ConfirmedPhonesFile.hpp"
#include "VazadarPhonePad/Trust/ConfirmedSaved.hpp"
#include "VazadarPhonePad/Trust/PadAuthorizer.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class SerialQueue;

class AccountPhones final : public AccountPhoneListing,
                            public PadAuthorizer,
                            public std::enable_shared_from_this<AccountPhones> {
public:
    static constexpr double maximumListAge = 604800;
    static constexpr double defaultRefreshInterval = 300;
    static constexpr double refreshRequestSpacing = 30;
    static constexpr double clockSkewAllowance = 300;
    static constexpr double minimumRefreshInterval = 60;
    static constexpr double maximumRefreshInterval = 3600;
    static constexpr std::string_view fileName = "account-phones.json";

    using FetchCompletion = std::function<void(AccountPhonesFetch)>;
    // Asks the account service for the list; calls the completion once, on any thread.
    using Fetch = std::function<void(FetchCompletion)>;
    // Waits `seconds`, then calls `wake` once, on any thread. Calling the answer cancels the
    // wait: `wake` is then never called.
    using Sleep = std::function<std::function<void()>(double seconds, std::function<void()> wake)>;

    struct Environment {
        // Without one every fetch is unavailable.
        Fetch fetch;
        std::function<Date()> wallClock = &Date::now;
        // Seconds on a monotonic clock.
        std::function<double()> uptime = &monotonicSeconds;
        // Without one: a timer on the list's own queue.
        Sleep sleep;
    };

    // "<application support>/PhonePad/account-phones.json".
    static std::filesystem::path defaultFileURL();

    // Loads the cached list from `file` and the confirmed phones from its folder. Without a
    // file nothing is kept on disk. A read-only list (for inspecting the files) accepts an
    // owner but never fetches, writes, renames, deletes or schedules.
    static std::shared_ptr<AccountPhones> create(std::optional<std::filesystem::path> file, Environment environment,
                                                 bool readOnly = false);

    struct Passkey {
    private:
        friend class AccountPhones;
        Passkey() = default;
    };
    AccountPhones(Passkey, std::optional<std::filesystem::path> file, Environment environment, bool readOnly);
    ~AccountPhones() override;
    AccountPhones(const AccountPhones&) = delete;
    AccountPhones& operator=(const AccountPhones&) = delete;

    // The account list.
    std::vector<AccountPhone> phones() const override;
    std::optional<AccountPhone> phone(const std::string& id) const override;
    std::optional<Date> fetchedAt() const override;
    // Until when the owner's list may be trusted: at most 7 days after its fetch, counted on
    // the monotonic clock; none without a list and once the wall clock went back by more than
    // the skew allowance.
    std::optional<Date> trustedUntil() const override;
    bool isExpired() const override;
    // One fetch, applied: a list is saved and bounds the trust window, `unauthorized` drops the
    // list and its file (onChange, then onSignedOut). `unavailable` at once when read-only or
    // while another fetch runs.
    void refresh(ServiceResultCompletion<AccountPhonesFetch> completion) override;
    void setOwner(const std::optional<std::string>& ownerKey) override;
    // Refreshes at once, then again after every interval (300 s, or what the service asks
    // within 60...3600 s) until stopped.
    void startScheduler() override;
    void stopScheduler() override;
    bool isScheduling() const;
    void clear(bool deleteFile) override;
    void removePhone(const std::string& id) override;
    void setOnChange(std::function<void()> handler) override;
    void setOnSignedOut(std::function<void()> handler) override;

    // Confirmed and denied phones.
    bool confirm(const std::string& phoneID, const std::string& publicKey) override;
    void deny(const std::string& phoneID, const std::string& publicKey) override;
    void forgetDenial(const std::string& phoneID) override;
    std::set<std::string> confirmedPhoneIDs() const override;
    std::map<std::string, std::string> confirmedPhoneKeys() const;
    std::set<std::string> deniedPhoneIDs() const override;
    std::vector<AccountPhone> migratedPhones() const override;
    bool noticePending() const override;
    void acknowledgeMigrationNotice() override;
    bool confirmedUnreadable() const override;
    bool isConfirmedPhone(const std::string& id, const std::string& publicKey) const override;

    // The pad engine's questions.
    std::optional<AuthorizedPhone> authorize(const std::string& phoneID) const override;
    std::optional<AuthorizedPhone> pendingConfirmation(const std::string& phoneID) const override;
    bool alwaysTrusted() const override { return false; }
    // Starts a fetch in the background, at most one per 30 s (the first after the list was
    // dropped always goes through). The reason is not used.
    void refresh(const std::string& reason) override;
    // Labels are set on the account, never by the phone.
    std::expected<bool, PadFailure> rename(const std::string& phoneID, const std::string& label,
                                           const std::string& publicKey) override;

private:
    friend struct AccountPhonesTestAccess;
    struct SchedulerTask;
    using Callbacks = std::vector<std::function<void()>>;

    const AccountPhonesSaved* ownerListLocked() const;
    const ConfirmedSaved* confirmedForOwnerLocked() const;
    std::string ownerTextLocked() const { return owner_.value_or(std::string()); }
    std::optional<Date> trustedUntilLocked(Date wall) const;
    double deadlineFor(Date fetchedAt, Date wall) const;
    void loadConfirmedLocked();
    void writeCacheLocked();
    void dropSavedLocked(bool deleteFile);
    void applyFetch(uint64_t generation, const std::optional<std::string>& owner, const AccountPhonesFetch& result,
                    const ServiceResultCompletion<AccountPhonesFetch>& completion);
    void retryUnreadableLocked();
    bool saveConfirmedLocked();
    void persistDecisionsLocked();
    void resetOrMigrateLocked(const std::string& newOwner);
    void pruneConfirmedLocked(const std::optional<std::string>& fetchOwner);
    std::shared_ptr<SerialQueue> tasksLocked();
    static void runScheduler(const std::weak_ptr<AccountPhones>& weak, const std::shared_ptr<SchedulerTask>& task);
    void sleepThenRun(const std::shared_ptr<SchedulerTask>& task);
    static void call(const Callbacks& callbacks);

    mutable std::mutex lock_;
    const std::optional<std::filesystem::path> file_;
    const bool readOnly_;
    const Environment environment_;
    std::optional<ConfirmedPhonesFile> confirmedFile_;

    std::optional<AccountPhonesSaved> saved_;
    std::optional<AccountPhonesSaved> diskSnapshot_;
    std::optional<std::string> owner_;
    std::optional<double> deadlineUptime_;
    std::optional<double> lastRequest_;
    bool fetching_ = false;
    std::shared_ptr<SchedulerTask> scheduler_;
    double refreshInterval_ = defaultRefreshInterval;
    uint64_t generation_ = 0;
    std::function<void()> onChange_;
    std::function<void()> onSignedOut_;

    std::optional<ConfirmedSaved> confirmed_;
    bool confirmedFileExistedAtInit_ = false;
    bool confirmedUnreadable_ = false;
    bool unsavedDecisionsWhileUnreadable_ = false;
    bool migrationEvaluated_ = false;

    // Background refreshes and the scheduler's steps; made on first use.
    std::shared_ptr<SerialQueue> tasks_;
};

}  // namespace vazadar
