/*
 * Turns a typed PIN into one outcome. signIn() checks that the PIN is there and has the right
 * length, then identifies the cashier by PIN alone or against the chosen one, and last applies the
 * test for a temporary unlock.
 */
#include "core/rules/pin_sign_in.h"

#include <algorithm>

namespace pin_sign_in {

namespace {

bool pinMatches(const Cashier &cashier, const QString &pin)
{
    // A cashier with no stored PIN matches nothing.
    return cashier.pin && *cashier.pin == pin;
}

Outcome outcomeOf(Result result, std::optional<Cashier> cashier = std::nullopt)
{
    Outcome outcome;
    outcome.result = result;
    if (cashier)
        outcome.cashier = withoutPin(*cashier);
    return outcome;
}

} // namespace

Cashier withoutPin(Cashier cashier)
{
    cashier.pin.reset();
    return cashier;
}

bool mayUnlock(const Cashier &cashier, const TemporaryUnlock &unlock)
{
    // Compares only when both ids are known; otherwise the rights alone decide.
    if (cashier.id && unlock.signedInId && *cashier.id == *unlock.signedInId)
        return false;
    // With an empty list of missing rights this is false, so nobody may unlock.
    return std::any_of(unlock.missingRights.begin(), unlock.missingRights.end(),
                       [&](const QString &right) { return cashier.hasRightsOrDefault(right); });
}

Outcome signIn(const Request &request)
{
    if (request.pin.isEmpty())
        return outcomeOf(Result::PinRequired);
    if (request.pin.size() != request.pinLength)
        return outcomeOf(Result::WrongPin);

    std::optional<Cashier> identified;
    if (request.pinOnly) {
        QList<Cashier> matching;
        for (const Cashier &c : request.cashiers)
            if (pinMatches(c, request.pin))
                matching.append(withoutPin(c));
        // The PIN alone must not choose among cashiers who share it.
        if (matching.size() > 1) {
            Outcome outcome = outcomeOf(Result::SeveralCashiers);
            outcome.candidates = matching;
            return outcome;
        }
        if (matching.isEmpty())
            return outcomeOf(Result::WrongPin);
        identified = matching.first();
    } else {
        if (!request.chosen || !pinMatches(*request.chosen, request.pin))
            return outcomeOf(Result::WrongPin);
        identified = request.chosen;
    }

    // Tested only after the PIN has matched, so a wrong PIN gives WrongPin whatever the cashier's
    // rights are.
    if (request.unlock && !mayUnlock(*identified, *request.unlock))
        return outcomeOf(Result::MissingRight, identified);
    return outcomeOf(Result::SignedIn, identified);
}

} // namespace pin_sign_in
