/*
 * Keeps two optional cashiers and answers questions about rights from them. Both setters strip the
 * PIN before storing, and signing in or out also drops the temporary cashier, so lent rights end
 * with that sign-in. Group rights look at the signed-in cashier alone, while bill editing is
 * allowed when either cashier holds the right.
 */
#include "core/services/cashier_session.h"

CashierSession::CashierSession(QObject *parent)
    : QObject(parent)
{
}

namespace {

// A PIN is needed only for the comparison at sign-in; the session never keeps one.
std::optional<Cashier> withoutPin(std::optional<Cashier> cashier)
{
    if (cashier)
        cashier->pin.reset();
    return cashier;
}

} // namespace

void CashierSession::setCashier(std::optional<Cashier> cashier)
{
    m_cashier = withoutPin(std::move(cashier));
    // Cleared before the signal, so a listener never sees the new cashier beside the old temporary
    // one.
    m_temporaryCashier.reset();
    Q_EMIT cashierChanged();
}

void CashierSession::setTemporaryCashier(std::optional<Cashier> cashier)
{
    m_temporaryCashier = withoutPin(std::move(cashier));
    Q_EMIT cashierChanged();
}

bool CashierSession::cashierHasRights(const QString &group,
                                      const std::optional<QString> &right) const
{
    return m_cashier && m_cashier->hasRights(group, right);
}

bool CashierSession::hasInvoiceEditRight(const QString &right) const
{
    if (m_temporaryCashier && m_temporaryCashier->hasRightsOrDefault(right))
        return true;
    // Fails closed: with nobody signed in the right does not hold.
    return m_cashier && m_cashier->hasRightsOrDefault(right);
}

QStringList CashierSession::missingInvoiceEditRights() const
{
    QStringList missing;
    // An empty list here means nobody is signed in, not that the rights are held.
    if (!m_cashier)
        return missing;
    for (const QString &right : {QStringLiteral("removeItems"), QStringLiteral("changePrice")}) {
        if (!m_cashier->hasRightsOrDefault(right))
            missing.append(right);
    }
    return missing;
}
