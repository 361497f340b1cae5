// The search form of the fiscal journal: a receipt number (a whole one opens that receipt),
// a date range, an amount range, a referent receipt, a buyer and the ticked invoice,
// transaction and payment types, handed to the journal as one map. It starts from the
// journal's last filter and the number prefix of the last receipt, and leads to the search
// among other registers' receipts.
#pragma once

#include "core/models/json_rules.h"
#include "ui/widgets/transactions/journal_parts.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

class NumberSearch : public QWidget
{
    Q_OBJECT
public:
    using OnSearch = std::function<QCoro::Task<>(Json map)>;
    using Entries = QList<std::shared_ptr<QVariantMap>>;

    NumberSearch(JournalParts parts, std::optional<Json> filter, OnSearch onSearch, QWidget *parent = nullptr);

    // The map OK hands on, from the fields as they are.
    Json searchMap() const;
    // The OK button: refuses with a toast when a list has nothing ticked.
    void confirm();
    void openRemoteSearch();
    void chooseBuyerCode(std::optional<int> code);
    bool isSetUp() const { return m_setUp; }

    // Objects: "remoteSearchButton", "searchNumber", "searchAmountFrom", "searchAmountTo",
    // "searchReferent", "searchBuyerCode", "searchBuyerValue", "searchBuyerClear", the
    // check lists "searchInvoiceTypes", "searchTransactionTypes", "searchPaymentTypes".
Q_SIGNALS:
    void setUpDone();

private:
    QCoro::Task<> setUp();
    void applySetUp(const QString &prefix);
    void buildLists();
    bool validate();
    void close();

    JournalParts m_parts;
    std::optional<Json> m_filter;
    OnSearch m_onSearch;
    bool m_setUp = false;
    QLineEdit *m_number;
    QLineEdit *m_dateRange;
    QLineEdit *m_amountFrom;
    QLineEdit *m_amountTo;
    QLineEdit *m_referent;
    QLineEdit *m_buyerValue;
    QToolButton *m_buyerCode;
    std::optional<int> m_code;
    std::optional<Entries> m_invoiceTypes;
    std::optional<Entries> m_transactionTypes;
    std::optional<Entries> m_paymentTypes;
    QVBoxLayout *m_lists;
};
