// The PIN rule of the cashier login: who a typed PIN signs in, or why nobody.
//
// The PIN is compared here and nowhere else; every cashier in an outcome has its PIN
// cleared, so no PIN outlives the comparison in the session.
#pragma once

#include "core/models/auth/cashier.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pin_sign_in {

// The temporary sign-in over a bill: another cashier lends a bill-editing right that the
// signed-in cashier lacks.
struct TemporaryUnlock
{
    std::optional<qint64> signedInId; // the signed-in cashier cannot unlock for themself
    QStringList missingRights;        // the rights of the group "invoice" that are lacking
};

struct Request
{
    QList<Cashier> cashiers;
    // PIN-only mode: the PIN alone says who signs in.
    bool pinOnly = false;
    // The cashier picked on the screen; ignored in PIN-only mode. None signs nobody in.
    std::optional<Cashier> chosen;
    QString pin;
    // The PIN length the screen asks for; a PIN of another length is wrong.
    int pinLength = 4;
    // Set for the temporary sign-in; none for the normal one.
    std::optional<TemporaryUnlock> unlock;
};

enum class Result {
    SignedIn,
    PinRequired,     // nothing typed
    WrongPin,
    SeveralCashiers, // PIN-only: the PIN belongs to more than one cashier
    MissingRight,    // temporary: the cashier holds none of the missing rights
};

struct Outcome
{
    Result result = Result::WrongPin;
    // SignedIn and MissingRight: the cashier the PIN identified.
    std::optional<Cashier> cashier;
    // SeveralCashiers: everyone the PIN belongs to, in list order.
    QList<Cashier> candidates;
};

Outcome signIn(const Request &request);

// Whether the cashier may sign in temporarily: another cashier than the signed-in one,
// holding at least one of the missing rights (a right their stored rights lack takes
// its default).
bool mayUnlock(const Cashier &cashier, const TemporaryUnlock &unlock);

Cashier withoutPin(Cashier cashier);

} // namespace pin_sign_in
