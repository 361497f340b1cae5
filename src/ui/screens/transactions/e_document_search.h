// The search forms of the e-document tabs: a date range, the counterpart's name, tax and
// registration numbers and the ticked states; the e-invoice form adds an amount range and,
// for sales, the document type. OK hands the search map on; the form refills itself from
// the tab's held filter when it opens again.
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;

class EDocumentSearch : public QWidget
{
    Q_OBJECT
public:
    using OnSearch = std::function<QCoro::Task<>(Json map)>;
    using Entries = QList<std::shared_ptr<QVariantMap>>;

    // kind: "purchase" or "sales" (the e-invoice form) or "despatch".
    EDocumentSearch(QString kind, std::optional<Json> filter, OnSearch onSearch, QWidget *parent = nullptr);

    // The map OK hands on, from the fields as they are.
    Json searchMap() const;
    void confirm();

    // Objects: "eSearchDateRange", "eSearchAmountFrom", "eSearchAmountTo", "eSearchName",
    // "eSearchTaxId", "eSearchRegistrationId", "eSearchDocumentType", "eSearchStatuses".

private:
    void setUp();

    QString m_kind;
    std::optional<Json> m_filter;
    OnSearch m_onSearch;
    QLineEdit *m_dateRange;
    QLineEdit *m_amountFrom = nullptr;
    QLineEdit *m_amountTo = nullptr;
    QLineEdit *m_name;
    QLineEdit *m_taxId;
    QLineEdit *m_registrationId;
    QComboBox *m_documentType = nullptr;
    Entries m_statuses;
};
