#pragma once
// The answer of one fetch of the account's phone list, built by the account code.
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "VazadarContracts/Services/AccountPhone.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct AccountPhonesFetch {
    struct Phones {
        std::vector<AccountPhone> phones;
        // The account service's clock when it answered.
        Date serverTime;
        // Seconds the service asks to wait before the next fetch.
        std::optional<double> refreshAfter;
        bool operator==(const Phones&) const = default;
    };
    // The service rejected the account session.
    struct Unauthorized {
        bool operator==(const Unauthorized&) const = default;
    };
    // No answer; also a fetch that was skipped or whose answer was thrown away.
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    using Value = std::variant<Phones, Unauthorized, Unavailable>;

    Value value = Unavailable{};

    static AccountPhonesFetch phones(std::vector<AccountPhone> phones, Date serverTime,
                                     std::optional<double> refreshAfter = std::nullopt) {
        return {Phones{std::move(phones), serverTime, refreshAfter}};
    }
    static AccountPhonesFetch unauthorized() { return {Unauthorized{}}; }
    static AccountPhonesFetch unavailable() { return {Unavailable{}}; }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }

    bool operator==(const AccountPhonesFetch&) const = default;
};

}  // namespace vazadar
