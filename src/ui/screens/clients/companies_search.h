// A search of the national business registry by name, tax id, registration id, budget-user
// number or bank account, with the list of its hits. A tapped hit goes to the opener; with
// showAdd each hit can first be stored as a buyer through the buyer form.
#pragma once

#include "core/models/company_search.h"
#include "ui/utils/latest_search.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CircularProgress;
class CompanyListModel;
class DataService;
class BuyerRowDelegate;
class QLabel;
class QLineEdit;
class QListView;

class CompaniesSearch : public QWidget
{
    Q_OBJECT
public:
    using Hits = std::optional<QList<CompanySearch>>;

    struct Options
    {
        // The hit and the search itself, whose sheet the handler closes when it should.
        std::function<void(const CompanySearch &, QWidget *context)> onSelected;
        // Each hit gets an add button that stores it as a buyer first.
        bool showAdd = false;
    };

    // Objects: "companiesSearch"; the fields "companyName", "companyTaxId",
    // "companyRegistrationId", "companyBudgetId", "companyBankAccount"; "companyFind",
    // "companyClear"; "companySearching", "companyError", the rows "companyRows".
    CompaniesSearch(DataService *state, Options options, QWidget *parent = nullptr);

    // Opens it as a sheet, also on the large layout, with its help anchor.
    static CompaniesSearch *open(QWidget *context, DataService *state, Options options);

    CompanyListModel *model() const { return m_model; }
    // The query of the fields as they stand: trimmed, empty ones null.
    CompanySearch query() const;
    // Searches with the fields as they stand.
    void find();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // A search has been answered and its outcome is shown.
    void searched();

private:
    void showHits(const Hits &hits, bool emptyQuery);
    void showFailure(const QString &message);
    void tapped(const QModelIndex &index, bool onAdd);
    void addAsBuyer(const CompanySearch &company);

    struct Request
    {
        CompanySearch query;
        bool empty = true;
    };
    struct Answer
    {
        Hits hits;
        bool empty = true;
    };

    QPointer<DataService> m_state;
    Options m_options;
    QList<QLineEdit *> m_fields;
    CompanyListModel *m_model;
    BuyerRowDelegate *m_delegate;
    QListView *m_view;
    CircularProgress *m_spinner;
    QLabel *m_error;
    QPoint m_pressedAt;
    LatestSearch<Request, Answer> m_latest;
};
