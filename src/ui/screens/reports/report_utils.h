// The actions on a rendered report (print, system print, share, save, e-mail) and the cash
// summary's actions (details, deposit, withdrawal, the two resets). Each display makes its
// own; it keeps only the state it was given. Every action asks the middleware for the
// report again in the form it needs, starting from the body the report was shown with.
#pragma once

#include "core/models/internal/summary_status.h"
#include "core/models/json_rules.h"
#include "ui/screens/screen_factories.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class DataService;

// The body a display and its actions share: save and e-mail leave their keys in it.
using SharedBody = std::shared_ptr<Json>;

// How a spreadsheet save ended.
enum class SaveOutcome { Written, Cancelled, Failed };

class ReportUtils
{
public:
    explicit ReportUtils(DataService *state, std::weak_ptr<const ScreenCatalog> screens = {});

    // Key → translated label, in menu order.
    QList<QPair<QString, QString>> getPreviewOptions() const;
    // "print", "printSystem", "share", "save", "email"; other keys do nothing.
    QCoro::Task<> onMenuOptionSelected(QWidget *context, QString key, SharedBody body, QString name) const;

    // png: the narrow preview's image, printed without asking for the report again.
    QCoro::Task<> printReport(QWidget *context, Json body, QString name, std::optional<QString> png) const;
    QCoro::Task<> printSystem(QWidget *context, Json body, QString name) const;
    QCoro::Task<> share(QWidget *context, Json body, QString name) const;
    QCoro::Task<> save(QWidget *context, SharedBody body, QString name) const;
    // Opens the e-mail question; the sending follows its confirmation.
    void email(QWidget *context, SharedBody body, QString name) const;

    // Offers the spreadsheet of a reply for saving and says how it went: "reportSaved" only
    // after the file was written, nothing when the dialog was cancelled, the failure when
    // it could not be written.
    static QCoro::Task<SaveOutcome> saveSpreadsheet(QPointer<QWidget> context, Json reply);

    // ---- cash summary ----

    // 0 details, 1 deposit, 2 withdrawal, 3 reset, 4 cash reset. Completes when the sheet or
    // dialog of the action has closed (at once when it went into the pane).
    QCoro::Task<> actionsHandler(QWidget *context, int number, std::optional<SummaryStatus> summary) const;
    static const QStringList &actionKeys();
    QCoro::Task<bool> deposit(double amount) const;
    QCoro::Task<bool> withdraw(double amount) const;

private:
    DataService *m_state;
    std::weak_ptr<const ScreenCatalog> m_screens;
};

namespace report_output {
// The failure's text: the middleware's message for a refusal, else what went wrong.
QString failureText(std::exception_ptr failure);
// The alerts of the reports, titled "error" or "success" (translation keys).
QCoro::Task<> alert(QString titleKey, QString message);
// A document of a reply; throws JsonReadError when the text is no Base64.
QByteArray decodeDocument(const QString &base64);
// Closes the sheet or pane page that holds the widget.
void closeHolder(QWidget *page);
} // namespace report_output
