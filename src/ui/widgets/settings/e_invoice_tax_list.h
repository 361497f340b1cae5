// The default e-invoice VAT category and, for it, the default VAT-exemption reason that
// the article form proposes for new articles; both local preferences, written at each
// switch and each pick. At most one category is on; switching it off leaves it on.
#pragma once

#include "core/models/e_invoice/vat_exemption_reason.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QList>

#include <qcoro/qcorotask.h>

class EInvoiceTaxList : public RowsPage
{
    Q_OBJECT
public:
    // Objects: the switches "eInvoiceTax_<code>", the reason's "eInvoiceTaxReason".
    explicit EInvoiceTaxList(DataService *data, QWidget *parent = nullptr);

    const QList<VatExemptionReason> &reasons() const { return m_reasons; }

Q_SIGNALS:
    // The reasons of the shown category have been read (an empty list on a failure).
    void reasonsLoaded();

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    void buildRows(SettingsRows &rows) override;

private:
    void choose(const QString &code);
    void pickReason(const QString &key);
    // Only the answer for the latest category counts.
    QCoro::Task<> loadReasons(QString code);

    QString m_category;
    QString m_reason;
    QList<VatExemptionReason> m_reasons;
    int m_generation = 0;
};
