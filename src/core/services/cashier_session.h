// Who works at the register: the signed-in cashier, a cashier signed in for a moment by an
// authorised person, and the rights they hold. cashierChanged() follows every change of
// either; DataService::changed() stays the coarse signal.
#pragma once

#include "core/models/auth/cashier.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class CashierSession : public QObject
{
    Q_OBJECT

public:
    explicit CashierSession(QObject *parent = nullptr);

    const std::optional<Cashier> &cashier() const { return m_cashier; }
    // Its rights win for bill editing.
    const std::optional<Cashier> &temporaryCashier() const { return m_temporaryCashier; }

    // Stores the cashier without its PIN (none signs out) and forgets a temporary one.
    // cashierChanged().
    void setCashier(std::optional<Cashier> cashier);
    // Stores it without its PIN (none clears it). cashierChanged().
    void setTemporaryCashier(std::optional<Cashier> cashier);

    // Rights fail closed: with nobody signed in a right does not hold.
    bool cashierHasRights(const QString &group,
                          const std::optional<QString> &right = std::nullopt) const;
    // Bill-editing rights: the temporary cashier's first, then the signed-in cashier's.
    bool hasInvoiceEditRight(const QString &right) const;
    // "removeItems" and "changePrice" as far as the signed-in cashier lacks them.
    QStringList missingInvoiceEditRights() const;

Q_SIGNALS:
    void cashierChanged();

private:
    std::optional<Cashier> m_cashier;
    std::optional<Cashier> m_temporaryCashier;
};
