// The searchable list of the shop's buyers: the body of the clients screen (a row opens the
// buyer form, buttons add and synchronise) and of every buyer picker (a row, or a single
// scanned hit, goes to the caller). Searches are debounced while the cashier types, and
// only the latest answer is shown.
#pragma once

#include "core/models/api_request/search_request.h"
#include "core/models/client.h"
#include "ui/utils/latest_search.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BuyerRowDelegate;
class ClientListModel;
class DataService;
class QLabel;
class QLineEdit;
class QListView;
class QTimer;
class QToolButton;

class ClientsList : public QWidget
{
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<QList<Client>>(SearchRequest request)>;
    using Scanner = std::function<void(QWidget *context, std::function<void(QString)> onCode)>;

    struct Options
    {
        // Picker mode: rows show no arrow and there is no sync button.
        bool isPicker = false;
        // A tapped row (and a single scanned hit) goes here instead of opening the form.
        std::function<void(const Client &)> onSelected;
        // The add button opens the form in a sheet, and the stored buyer goes here.
        std::function<void(const Client &)> onAdded;
        // The searches; the middleware's when empty.
        Search search;
        // The camera scanner; the scanner page when empty.
        Scanner scanner;
    };

    static constexpr int kDebounceMs = 300;

    // Objects: "clientsList", "clientSearchField" (its actions "clientScan" and
    // "clientSearchClear"), "clientSort", "clientCount", "clientAdd", "clientSync",
    // "clientRows", "clientNoData", "clientFailure".
    ClientsList(DataService *state, Options options, QWidget *parent = nullptr);

    ClientListModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    // The request of the last search started.
    const SearchRequest &lastRequest() const { return m_lastRequest; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // An answer, or a failure, is shown.
    void answered();

private:
    void search();
    void setSearch(const QString &text);
    void showAnswer(const QList<Client> &clients);
    void showFailure(const QString &message);
    void tapped(const Client &client);
    void add();
    void scanned(const QString &code);
    QCoro::Task<> askCamera();

    QPointer<DataService> m_state;
    Options m_options;
    std::optional<Filter> m_filter;
    bool m_descending = false;
    int m_revision = 0;
    SearchRequest m_lastRequest;
    std::optional<int> m_shownRows;
    ClientListModel *m_model;
    BuyerRowDelegate *m_delegate;
    QWidget *m_body;
    QLineEdit *m_field;
    QAction *m_scan;
    QToolButton *m_sort;
    QLabel *m_count;
    QListView *m_view;
    QLabel *m_noData;
    QLabel *m_failure;
    QTimer *m_debounce;
    // The latest search is a scanned code's: a single hit is picked at once.
    bool m_scanPending = false;
    LatestSearch<SearchRequest, QList<Client>> m_latest;
};
