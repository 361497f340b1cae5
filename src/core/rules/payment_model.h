// What the payment dialog holds and decides, without the dialog: one amount text per
// payment type, the running paid total, the check and denomination buttons and the list of
// payments to write. The dialog shows the texts and forwards presses.
#pragma once

#include "core/models/invoice/fiscal_enums.h"
#include "core/models/invoice/invoice.h"
#include "core/models/json_rules.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class Preferences;

class PaymentModel
{
public:
    struct Setup
    {
        double billTotal = 0;
        // "advancePaid" of the advance map: counted as paid before any field.
        double advancePaid = 0;
        // The types the device offers, in display order; pre-fill, sums, clearing and the
        // written list run over these.
        QList<PaymentType> offered;
        // Fiscal numbers of the types the cashier has switched on; a field shows for an
        // offered type that is also active.
        QList<int> activeCodes;
        // The bill's payments when the dialog opens.
        QList<Payment> payments;
    };

    explicit PaymentModel(Setup setup);

    // The offered types: the device setting's list, or every type when the device allows
    // them all or sent no list.
    static QList<PaymentType> offeredTypes(const std::optional<Json> &deviceSettings,
                                           bool includeAllPaymentMethods);
    // The stored list of active types when there is one, else the device setting's list,
    // else every type. Entries that are no integer are passed over.
    static QList<int> activeTypeCodes(const Preferences *prefs, const std::optional<Json> &deviceSettings);

    // The twelve buttons of the denominations mode; the last is the rest button.
    static const QStringList &denominationLabels();
    // The hint of a type's field: its member name in lower case.
    static QString labelKey(PaymentType type);

    const QList<PaymentType> &offered() const { return m_setup.offered; }
    // The offered types that are also active: the fields on screen.
    QList<PaymentType> shown() const;
    double billTotal() const { return m_setup.billTotal; }

    QString text(PaymentType type) const { return m_texts.value(type); }
    // The type whose field still holds only the bill's automatic payment (one payment of the
    // whole amount due, kept by the bill and not entered by the cashier): the first
    // denomination replaces it instead of adding to it.
    std::optional<PaymentType> automatic() const { return m_automatic; }
    // The field's text as typed (already in price format); recounts the paid total.
    void setText(PaymentType type, const QString &text);
    // The amount of a field; 0 when empty (or not a finite number).
    double amount(PaymentType type) const;

    double paid() const { return m_paid; }
    // The header's texts: "1234.50", no grouping.
    QString totalText() const;
    QString paidText() const;
    // What is left to pay, "250.00"; "0.00" when nothing is left.
    QString rest() const;
    // The rest button's label: "OK" when nothing is left.
    QString restButtonText() const;
    // The bill is covered: a check or rest press confirms.
    bool covered() const { return m_paid >= m_setup.billTotal; }

    // The check button of a type: the type takes the whole remainder (clearing the form
    // first when the bill was covered already). True when the dialog is to confirm.
    bool check(PaymentType type);

    enum class Press {
        Ignored,  // no field active yet
        Added,    // a denomination was added to the active field
        Confirm,  // the rest button: confirm after the short pause
    };
    Press pressDenomination(const QString &label, std::optional<PaymentType> active);
    void clearField(PaymentType type);
    // Every offered field emptied; the paid total back to the advance alone.
    void cleanForm();

    // One payment per offered type with a non-empty field, in display order.
    QList<Payment> payments() const;

    // A refund may not be paid above its total: payments plus the advance, at 2 decimals,
    // above the bill's sum. Checked before anything is written.
    static bool refundOverpaid(TransactionType transaction, const QList<Payment> &payments,
                               double advancePaid, double currentSum);

private:
    void recount();
    static double readAmount(const QString &text);

    Setup m_setup;
    QMap<PaymentType, QString> m_texts;
    std::optional<PaymentType> m_automatic;
    double m_paid = 0;
};
