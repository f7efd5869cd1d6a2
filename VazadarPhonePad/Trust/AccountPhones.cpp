#include "VazadarPhonePad/Trust/AccountPhones.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <type_traits>
#include <variant>

#include "VazadarPhonePad/Trust/PrivateDocument.hpp"
#include "VazadarPhonePad/Wire/PhonePadDirectory.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

const AccountPhone* firstWithID(const std::vector<AccountPhone>& phones, const std::string& id) {
    auto found = std::find_if(phones.begin(), phones.end(), [&](const AccountPhone& p) { return p.id == id; });
    return found == phones.end() ? nullptr : &*found;
}

bool isListed(const std::vector<AccountPhone>& phones, const std::string& id, const std::string& publicKey) {
    return std::any_of(phones.begin(), phones.end(),
                       [&](const AccountPhone& p) { return p.id == id && p.publicKey == publicKey; });
}

bool hasPin(const ConfirmedSaved& document, const std::string& id, const std::string& publicKey) {
    return std::any_of(document.pins.begin(), document.pins.end(),
                       [&](const ConfirmedPin& pin) { return pin.id == id && pin.publicKey == publicKey; });
}

const ConfirmedPin* matchingPin(const ConfirmedSaved& document, const AccountPhone& phone) {
    auto found = std::find_if(document.pins.begin(), document.pins.end(), [&](const ConfirmedPin& pin) {
        return pin.id == phone.id && pin.publicKey == phone.publicKey;
    });
    return found == document.pins.end() ? nullptr : &*found;
}

bool isDenied(const ConfirmedSaved& document, const std::string& publicKey) {
    return std::any_of(document.denied.begin(), document.denied.end(),
                       [&](const DeniedEntry& entry) { return entry.publicKey == publicKey; });
}

template <class T, class Predicate>
bool eraseWhere(std::vector<T>& values, Predicate predicate) {
    return std::erase_if(values, predicate) > 0;
}

AuthorizedPhone authorized(const AccountPhone& phone) { return AuthorizedPhone{phone.id, phone.label, phone.publicKey}; }

}  // namespace

// The periodic refresh: cancelled by stopScheduler, which also cancels a wait in progress.
struct AccountPhones::SchedulerTask {
    bool isCancelled() {
        std::lock_guard guard(lock);
        return cancelled;
    }
    void cancel() {
        std::function<void()> cancelWait;
        {
            std::lock_guard guard(lock);
            cancelled = true;
            cancelWait = std::move(this->cancelWait);
        }
        if (cancelWait) cancelWait();
    }
    // Keeps the cancel action of the wait that just started; cancels it at once when the task
    // was cancelled meanwhile.
    void waiting(std::function<void()> cancelAction) {
        {
            std::lock_guard guard(lock);
            if (!cancelled) {
                cancelWait = std::move(cancelAction);
                return;
            }
        }
        if (cancelAction) cancelAction();
    }

    std::mutex lock;
    bool cancelled = false;
    std::function<void()> cancelWait;
};

fs::path AccountPhones::defaultFileURL() { return phonePadDirectory() / fileName; }

std::shared_ptr<AccountPhones> AccountPhones::create(std::optional<fs::path> file, Environment environment,
                                                     bool readOnly) {
    return std::make_shared<AccountPhones>(Passkey{}, std::move(file), std::move(environment), readOnly);
}

AccountPhones::AccountPhones(Passkey, std::optional<fs::path> file, Environment environment, bool readOnly)
    : file_(std::move(file)), readOnly_(readOnly), environment_(std::move(environment)) {
    if (!file_) return;
    confirmedFile_.emplace(file_->parent_path());
    saved_ = readPrivateDocument<AccountPhonesSaved>(*file_);
    if (saved_) {
        diskSnapshot_ = saved_;
        deadlineUptime_ = deadlineFor(saved_->fetchedAt, environment_.wallClock());
    }
    loadConfirmedLocked();
}

AccountPhones::~AccountPhones() {
    if (scheduler_) scheduler_->cancel();
}

void AccountPhones::call(const Callbacks& callbacks) {
    for (const auto& callback : callbacks)
        if (callback) callback();
}

// ---- the account list ---------------------------------------------------------------------

const AccountPhonesSaved* AccountPhones::ownerListLocked() const {
    return saved_ && saved_->owner == owner_ ? &*saved_ : nullptr;
}

double AccountPhones::deadlineFor(Date fetchedAt, Date wall) const {
    const double left = fetchedAt.addingTimeInterval(maximumListAge).timeIntervalSince(wall);
    return environment_.uptime() + std::min(left, maximumListAge);
}

std::optional<Date> AccountPhones::trustedUntilLocked(Date wall) const {
    const AccountPhonesSaved* list = ownerListLocked();
    if (!list || !deadlineUptime_) return std::nullopt;
    const Date reference = list->fetchedWall.value_or(list->fetchedAt);
    if (wall < reference.addingTimeInterval(-clockSkewAllowance)) return std::nullopt;
    const Date byUptime = wall.addingTimeInterval(*deadlineUptime_ - environment_.uptime());
    const Date byAge = list->fetchedAt.addingTimeInterval(maximumListAge);
    return byUptime < byAge ? byUptime : byAge;
}

std::vector<AccountPhone> AccountPhones::phones() const {
    std::lock_guard guard(lock_);
    const AccountPhonesSaved* list = ownerListLocked();
    return list ? list->phones : std::vector<AccountPhone>{};
}

std::optional<AccountPhone> AccountPhones::phone(const std::string& id) const {
    std::lock_guard guard(lock_);
    const AccountPhonesSaved* list = ownerListLocked();
    const AccountPhone* found = list ? firstWithID(list->phones, id) : nullptr;
    return found ? std::optional<AccountPhone>(*found) : std::nullopt;
}

std::optional<Date> AccountPhones::fetchedAt() const {
    std::lock_guard guard(lock_);
    const AccountPhonesSaved* list = ownerListLocked();
    return list ? std::optional<Date>(list->fetchedAt) : std::nullopt;
}

std::optional<Date> AccountPhones::trustedUntil() const {
    std::lock_guard guard(lock_);
    return trustedUntilLocked(environment_.wallClock());
}

bool AccountPhones::isExpired() const {
    std::lock_guard guard(lock_);
    if (!ownerListLocked()) return false;
    const Date wall = environment_.wallClock();
    const auto until = trustedUntilLocked(wall);
    return !until || wall >= *until;
}

void AccountPhones::writeCacheLocked() {
    if (readOnly_ || !file_ || !saved_) return;
    saved_->gate = 1;
    // A failure leaves the list in memory; the next save tries again.
    writePrivateDocument(*saved_, *file_);
}

void AccountPhones::dropSavedLocked(bool deleteFile) {
    ++generation_;
    saved_.reset();
    deadlineUptime_.reset();
    lastRequest_.reset();
    if (!readOnly_ && deleteFile && file_) {
        std::error_code error;
        fs::remove(*file_, error);
    }
}

void AccountPhones::refresh(ServiceResultCompletion<AccountPhonesFetch> completion) {
    uint64_t generation = 0;
    std::optional<std::string> owner;
    bool skipped = false;
    {
        std::lock_guard guard(lock_);
        skipped = readOnly_ || fetching_;
        if (!skipped) {
            fetching_ = true;
            generation = generation_;
            owner = owner_;
        }
    }
    if (skipped) {
        callCompletion(completion, AccountPhonesFetch::unavailable());
        return;
    }
    auto answered = std::make_shared<std::atomic<bool>>(false);
    FetchCompletion finish = [weak = weak_from_this(), generation, owner, completion,
                              answered](AccountPhonesFetch result) {
        if (answered->exchange(true)) return;
        auto self = weak.lock();
        if (!self) {
            callCompletion(completion, AccountPhonesFetch::unavailable());
            return;
        }
        self->applyFetch(generation, owner, result, completion);
    };
    if (environment_.fetch)
        environment_.fetch(std::move(finish));
    else
        finish(AccountPhonesFetch::unavailable());
}

void AccountPhones::applyFetch(uint64_t generation, const std::optional<std::string>& owner,
                               const AccountPhonesFetch& result,
                               const ServiceResultCompletion<AccountPhonesFetch>& completion) {
    Callbacks callbacks;
    bool discarded = false;
    {
        std::lock_guard guard(lock_);
        fetching_ = false;
        if (generation_ != generation) {
            discarded = true;
        } else if (result.is<AccountPhonesFetch::Unauthorized>()) {
            dropSavedLocked(true);
            callbacks = {onChange_, onSignedOut_};
        } else if (const auto* fetched = std::get_if<AccountPhonesFetch::Phones>(&result.value)) {
            const Date wall = environment_.wallClock();
            saved_ = AccountPhonesSaved{fetched->phones, fetched->serverTime, wall, owner, 1};
            deadlineUptime_ = deadlineFor(fetched->serverTime, wall);
            if (fetched->refreshAfter && !std::isnan(*fetched->refreshAfter))
                refreshInterval_ = std::clamp(*fetched->refreshAfter, minimumRefreshInterval, maximumRefreshInterval);
            writeCacheLocked();
            pruneConfirmedLocked(owner);
            callbacks = {onChange_};
        } else {
            callbacks = {onChange_};
        }
    }
    call(callbacks);
    callCompletion(completion, discarded ? AccountPhonesFetch::unavailable() : result);
}

void AccountPhones::setOwner(const std::optional<std::string>& ownerKey) {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (ownerKey == owner_) return;
        owner_ = ownerKey;
        ++generation_;
        if (readOnly_) return;
        if (ownerKey) {
            if (saved_ && saved_->owner != ownerKey) dropSavedLocked(true);
            retryUnreadableLocked();
            resetOrMigrateLocked(*ownerKey);
        }
        callbacks = {onChange_};
    }
    call(callbacks);
}

std::shared_ptr<SerialQueue> AccountPhones::tasksLocked() {
    if (!tasks_) tasks_ = std::make_shared<SerialQueue>("com.vazadar.phonepad.accountPhones");
    return tasks_;
}

void AccountPhones::startScheduler() {
    std::shared_ptr<SchedulerTask> task;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard guard(lock_);
        if (readOnly_ || scheduler_) return;
        scheduler_ = task = std::make_shared<SchedulerTask>();
        queue = tasksLocked();
    }
    queue->async([weak = weak_from_this(), task] { runScheduler(weak, task); });
}

void AccountPhones::runScheduler(const std::weak_ptr<AccountPhones>& weak, const std::shared_ptr<SchedulerTask>& task) {
    if (task->isCancelled()) return;
    auto self = weak.lock();
    if (!self) return;
    self->refresh([weak, task](AccountPhonesFetch) {
        if (task->isCancelled()) return;
        if (auto self = weak.lock()) self->sleepThenRun(task);
    });
}

void AccountPhones::sleepThenRun(const std::shared_ptr<SchedulerTask>& task) {
    double interval = 0;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard guard(lock_);
        interval = refreshInterval_;
        queue = tasksLocked();
    }
    auto next = [weak = weak_from_this(), task] { runScheduler(weak, task); };
    if (!environment_.sleep) {
        auto timer = queue->asyncAfter(interval, std::move(next));
        task->waiting([timer] { timer->cancel(); });
        return;
    }
    std::weak_ptr<SerialQueue> weakQueue = queue;
    task->waiting(environment_.sleep(interval, [weakQueue, next] {
        if (auto queue = weakQueue.lock()) queue->async(next);
    }));
}

void AccountPhones::stopScheduler() {
    std::shared_ptr<SchedulerTask> task;
    {
        std::lock_guard guard(lock_);
        task = std::move(scheduler_);
        scheduler_.reset();
    }
    if (task) task->cancel();
}

bool AccountPhones::isScheduling() const {
    std::lock_guard guard(lock_);
    return scheduler_ != nullptr;
}

void AccountPhones::clear(bool deleteFile) {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (readOnly_) return;
        dropSavedLocked(deleteFile);
        callbacks = {onChange_};
    }
    call(callbacks);
}

void AccountPhones::removePhone(const std::string& id) {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (readOnly_) return;
        bool changed = false;
        if (saved_ && eraseWhere(saved_->phones, [&](const AccountPhone& p) { return p.id == id; })) {
            writeCacheLocked();
            changed = true;
        }
        if (confirmedForOwnerLocked() &&
            eraseWhere(confirmed_->pins, [&](const ConfirmedPin& pin) { return pin.id == id; })) {
            changed = true;
            if (confirmedUnreadable_)
                unsavedDecisionsWhileUnreadable_ = true;
            else
                saveConfirmedLocked();
        }
        if (changed) callbacks = {onChange_};
    }
    call(callbacks);
}

void AccountPhones::setOnChange(std::function<void()> handler) {
    std::lock_guard guard(lock_);
    onChange_ = std::move(handler);
}

void AccountPhones::setOnSignedOut(std::function<void()> handler) {
    std::lock_guard guard(lock_);
    onSignedOut_ = std::move(handler);
}

// ---- confirmed and denied phones ----------------------------------------------------------

const ConfirmedSaved* AccountPhones::confirmedForOwnerLocked() const {
    return confirmed_ && confirmed_->owner == ownerTextLocked() ? &*confirmed_ : nullptr;
}

void AccountPhones::loadConfirmedLocked() {
    if (!confirmedFile_) return;
    if (confirmedFile_->exists()) {
        confirmedFileExistedAtInit_ = true;
        confirmed_ = confirmedFile_->read();
        if (!confirmed_) {
            confirmedUnreadable_ = true;
            return;
        }
        if (!readOnly_) confirmedFile_->removePending();
    } else if (confirmedFile_->pendingExists()) {
        // An interrupted replacement: the pending copy is never read, the next decision
        // overwrites it.
        confirmedFileExistedAtInit_ = true;
        confirmedUnreadable_ = true;
    }
}

void AccountPhones::retryUnreadableLocked() {
    if (!confirmedUnreadable_ || unsavedDecisionsWhileUnreadable_ || !confirmedFile_) return;
    if (auto document = confirmedFile_->read()) {
        confirmed_ = std::move(document);
        confirmedUnreadable_ = false;
    }
}

bool AccountPhones::saveConfirmedLocked() {
    if (readOnly_ || !confirmed_) return false;
    if (!confirmedFile_) return true;
    return confirmedFile_->save(*confirmed_);
}

void AccountPhones::persistDecisionsLocked() {
    if (!confirmedUnreadable_) {
        saveConfirmedLocked();
        return;
    }
    if (!confirmedFile_) {
        confirmedUnreadable_ = false;
        unsavedDecisionsWhileUnreadable_ = false;
        return;
    }
    const auto encoded = confirmed_ ? encodePrivateDocument(*confirmed_) : std::nullopt;
    if (encoded && confirmedFile_->replaceUnreadable(*encoded, environment_.wallClock())) {
        confirmedUnreadable_ = false;
        unsavedDecisionsWhileUnreadable_ = false;
    } else {
        unsavedDecisionsWhileUnreadable_ = true;
    }
}

void AccountPhones::resetOrMigrateLocked(const std::string& newOwner) {
    if (confirmedUnreadable_) {
        // Decisions wait until the file can be read or a decision replaces it.
        migrationEvaluated_ = true;
        return;
    }
    if (confirmed_ && confirmed_->owner == newOwner) {
        migrationEvaluated_ = true;
        if (confirmedFile_ && !confirmedFile_->exists()) saveConfirmedLocked();
        return;
    }
    const bool otherOwnersDocument = confirmed_.has_value();
    const bool migrate = !migrationEvaluated_ && !confirmedFileExistedAtInit_ && !otherOwnersDocument &&
                         confirmedFile_ && !confirmedFile_->exists() && diskSnapshot_ && !diskSnapshot_->gate &&
                         diskSnapshot_->owner == newOwner;
    migrationEvaluated_ = true;
    if (!migrate) {
        if (confirmedFile_ && otherOwnersDocument) confirmedFile_->remove();
        confirmed_ = ConfirmedSaved{newOwner, {}, {}, false};
        saveConfirmedLocked();
        return;
    }
    // An installation from before local confirmation: its cached phones stay allowed once,
    // and the user is told which.
    const Date now = environment_.wallClock();
    ConfirmedSaved document{newOwner, {}, {}, false};
    for (const auto& phone : diskSnapshot_->phones)
        document.pins.push_back(ConfirmedPin{phone.id, phone.publicKey, now, PinSource::migrated});
    document.noticePending = !document.pins.empty();
    confirmed_ = std::move(document);
    saveConfirmedLocked();
    if (saved_ && saved_->owner == newOwner) writeCacheLocked();
}

void AccountPhones::pruneConfirmedLocked(const std::optional<std::string>& fetchOwner) {
    retryUnreadableLocked();
    if (!confirmed_ || !saved_ || confirmed_->owner != fetchOwner.value_or(std::string())) return;
    const auto& listed = saved_->phones;
    const bool pruned = eraseWhere(confirmed_->pins, [&](const ConfirmedPin& pin) {
        return !isListed(listed, pin.id, pin.publicKey);
    });
    if (pruned && !confirmedUnreadable_) saveConfirmedLocked();
}

bool AccountPhones::confirm(const std::string& phoneID, const std::string& publicKey) {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (readOnly_) return false;
        const AccountPhonesSaved* list = ownerListLocked();
        if (!list || !isListed(list->phones, phoneID, publicKey)) return false;
        retryUnreadableLocked();
        const ConfirmedSaved* current = confirmedForOwnerLocked();
        ConfirmedSaved document = current ? *current : ConfirmedSaved{ownerTextLocked(), {}, {}, false};
        std::erase_if(document.pins, [&](const ConfirmedPin& pin) { return pin.id == phoneID; });
        document.pins.push_back(ConfirmedPin{phoneID, publicKey, environment_.wallClock(), PinSource::confirmed});
        std::erase_if(document.denied, [&](const DeniedEntry& entry) { return entry.publicKey == publicKey; });
        confirmed_ = std::move(document);
        persistDecisionsLocked();
        callbacks = {onChange_};
    }
    call(callbacks);
    return true;
}

void AccountPhones::deny(const std::string& phoneID, const std::string& publicKey) {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (readOnly_) return;
        const AccountPhonesSaved* list = ownerListLocked();
        if (!list || !isListed(list->phones, phoneID, publicKey)) return;
        retryUnreadableLocked();
        const ConfirmedSaved* current = confirmedForOwnerLocked();
        ConfirmedSaved document = current ? *current : ConfirmedSaved{ownerTextLocked(), {}, {}, false};
        std::erase_if(document.pins,
                      [&](const ConfirmedPin& pin) { return pin.id == phoneID || pin.publicKey == publicKey; });
        std::erase_if(document.denied, [&](const DeniedEntry& entry) { return entry.publicKey == publicKey; });
        document.denied.push_back(DeniedEntry{phoneID, publicKey, environment_.wallClock()});
        confirmed_ = std::move(document);
        persistDecisionsLocked();
        callbacks = {onChange_};
    }
    call(callbacks);
}

void AccountPhones::forgetDenial(const std::string& phoneID) {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (readOnly_ || confirmedUnreadable_) return;
        const AccountPhonesSaved* list = ownerListLocked();
        const AccountPhone* phone = list ? firstWithID(list->phones, phoneID) : nullptr;
        if (!phone || !confirmedForOwnerLocked()) return;
        const std::string key = phone->publicKey;
        if (!eraseWhere(confirmed_->denied, [&](const DeniedEntry& entry) { return entry.publicKey == key; })) return;
        saveConfirmedLocked();
        callbacks = {onChange_};
    }
    call(callbacks);
}

std::set<std::string> AccountPhones::confirmedPhoneIDs() const {
    std::set<std::string> ids;
    for (const auto& [id, key] : confirmedPhoneKeys()) ids.insert(id);
    return ids;
}

std::map<std::string, std::string> AccountPhones::confirmedPhoneKeys() const {
    std::lock_guard guard(lock_);
    std::map<std::string, std::string> keys;
    const AccountPhonesSaved* list = ownerListLocked();
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    if (!list || !document) return keys;
    for (const auto& phone : list->phones)
        if (matchingPin(*document, phone)) keys.emplace(phone.id, phone.publicKey);
    return keys;
}

std::set<std::string> AccountPhones::deniedPhoneIDs() const {
    std::lock_guard guard(lock_);
    std::set<std::string> ids;
    const AccountPhonesSaved* list = ownerListLocked();
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    if (!list || !document) return ids;
    for (const auto& phone : list->phones)
        if (isDenied(*document, phone.publicKey)) ids.insert(phone.id);
    return ids;
}

std::vector<AccountPhone> AccountPhones::migratedPhones() const {
    std::lock_guard guard(lock_);
    std::vector<AccountPhone> migrated;
    const AccountPhonesSaved* list = ownerListLocked();
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    if (!list || !document) return migrated;
    for (const auto& phone : list->phones) {
        const ConfirmedPin* pin = matchingPin(*document, phone);
        if (pin && pin->source == PinSource::migrated) migrated.push_back(phone);
    }
    return migrated;
}

bool AccountPhones::noticePending() const {
    std::lock_guard guard(lock_);
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    return document && document->noticePending;
}

void AccountPhones::acknowledgeMigrationNotice() {
    Callbacks callbacks;
    {
        std::lock_guard guard(lock_);
        if (readOnly_ || confirmedUnreadable_ || !confirmedForOwnerLocked() || !confirmed_->noticePending) return;
        confirmed_->noticePending = false;
        saveConfirmedLocked();
        callbacks = {onChange_};
    }
    call(callbacks);
}

bool AccountPhones::confirmedUnreadable() const {
    std::lock_guard guard(lock_);
    return confirmedUnreadable_;
}

bool AccountPhones::isConfirmedPhone(const std::string& id, const std::string& publicKey) const {
    std::lock_guard guard(lock_);
    const Date wall = environment_.wallClock();
    const auto until = trustedUntilLocked(wall);
    if (!until || !(wall < *until)) return false;
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    return document && isListed(ownerListLocked()->phones, id, publicKey) && hasPin(*document, id, publicKey);
}

// ---- the pad engine's questions -----------------------------------------------------------

std::optional<AuthorizedPhone> AccountPhones::authorize(const std::string& phoneID) const {
    std::lock_guard guard(lock_);
    const AccountPhonesSaved* list = ownerListLocked();
    const AccountPhone* phone = list ? firstWithID(list->phones, phoneID) : nullptr;
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    if (!phone || !document || !matchingPin(*document, *phone)) return std::nullopt;
    return authorized(*phone);
}

std::optional<AuthorizedPhone> AccountPhones::pendingConfirmation(const std::string& phoneID) const {
    std::lock_guard guard(lock_);
    const AccountPhonesSaved* list = ownerListLocked();
    const AccountPhone* phone = list ? firstWithID(list->phones, phoneID) : nullptr;
    if (!phone) return std::nullopt;
    const ConfirmedSaved* document = confirmedForOwnerLocked();
    if (document && (matchingPin(*document, *phone) || isDenied(*document, phone->publicKey))) return std::nullopt;
    return authorized(*phone);
}

void AccountPhones::refresh(const std::string&) {
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard guard(lock_);
        const double now = environment_.uptime();
        if (lastRequest_ && now - *lastRequest_ < refreshRequestSpacing) return;
        lastRequest_ = now;
        queue = tasksLocked();
    }
    queue->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->refresh(ServiceResultCompletion<AccountPhonesFetch>{});
    });
}

std::expected<bool, PadFailure> AccountPhones::rename(const std::string&, const std::string&, const std::string&) {
    return false;
}

}  // namespace vazadar
