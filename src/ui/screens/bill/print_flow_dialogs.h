// Everything the print flow opens or navigates to, behind one interface: the program uses
// WidgetPrintFlowDialogs, tests a scripted one. Toasts and alerts go through the UI bridge.
#pragma once

#include "core/models/internal/ips_gateway_result.h"
#include "ui/dialogs/payment_waiting_dialogs.h"
#include "ui/screens/screen_factories.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;
class QWidget;

class PrintFlowDialogs
{
public:
    virtual ~PrintFlowDialogs() = default;

    // The application-version gate; false stops the flow (the gate has said why).
    virtual QCoro::Task<bool> passesVersionGate(QWidget *context) = 0;
    // "dateTimeMismatchPrompt" ("dateTimeMismatchDialog"): true to go on.
    virtual QCoro::Task<bool> confirmDateTimeMismatch(QWidget *context) = 0;
    // The advance split as a sheet; onContinue runs once the cashier has confirmed it.
    virtual void openAdvanceDialog(QWidget *context, std::function<void()> onContinue) = 0;
    // The payment entry for the bill total as a sheet, after the current event.
    virtual void openPaymentDialog(QWidget *context, double billTotal) = 0;
    virtual QCoro::Task<IpsMethod> chooseIpsMethod(QWidget *context) = 0;
    // The camera scanner page under the title, reading any format; onCode gets the first
    // code read. The platform's reason when the scanner cannot open.
    virtual std::optional<QString> openScanner(QWidget *context, QString title,
                                               std::function<void(QString code)> onCode) = 0;

    // The waiting dialogs, opened and not awaited. The handle is what closeWaiting closes:
    // exactly the dialogs of that waiting, nothing after a confirmed cancellation.
    virtual QObject *openCardWaiting(QWidget *context) = 0;
    virtual QObject *openIpsWaiting(QWidget *context, IpsGatewayResult reply, bool pokazi) = 0;
    virtual void closeWaiting(QObject *waiting) = 0;

    // The e-mail question. onConfirm gets the address. opened is false when the program
    // has no e-mail question; dialog is what it opened, to be closed after the receipt.
    struct EmailQuestion
    {
        bool opened = false;
        QPointer<QWidget> dialog;
    };
    virtual EmailQuestion askEmail(QWidget *context, std::function<void(QString address)> onConfirm) = 0;
    // Closes that dialog's own sheet or layer, when it is still open.
    virtual void closeDialog(QWidget *dialog) = 0;

    // The gateway refused the payment: a non-dismissible dialog with only its confirm button.
    virtual QCoro::Task<> showGatewayError(QWidget *context, QString text) = 0;
    // A receipt fiscalised but not completed: a non-dismissible notice with "ok".
    virtual void showIssueErrorNotice(QWidget *context, QString text) = 0;
    // The system print dialog for a PDF document.
    virtual void printPdf(QWidget *context, QByteArray pdf) = 0;

    // The modal panel's own sheet closes.
    virtual void closePanelSheet(QWidget *panel) = 0;
    // The whole route stack becomes the sign-in screen.
    virtual void showLogin() = 0;
    // The security element's PIN entry on the root navigator.
    virtual void showCardPin() = 0;

    // The shell shows its large layout.
    virtual bool isLargeLayout() const = 0;
    // The window is narrower than the panel needs beside the sales screen (635).
    virtual bool isNarrow(QWidget *context) const = 0;
};

class WidgetPrintFlowDialogs : public PrintFlowDialogs
{
public:
    // The catalog gives the e-mail question its buyer picker; without one it has none.
    // Weak: the catalog's own screens hold these dialogs (the journal's bill panel).
    explicit WidgetPrintFlowDialogs(std::weak_ptr<const ScreenCatalog> screens = {}) : m_screens(std::move(screens)) {}

    QCoro::Task<bool> passesVersionGate(QWidget *context) override;
    QCoro::Task<bool> confirmDateTimeMismatch(QWidget *context) override;
    void openAdvanceDialog(QWidget *context, std::function<void()> onContinue) override;
    void openPaymentDialog(QWidget *context, double billTotal) override;
    QCoro::Task<IpsMethod> chooseIpsMethod(QWidget *context) override;
    std::optional<QString> openScanner(QWidget *context, QString title,
                                       std::function<void(QString code)> onCode) override;
    QObject *openCardWaiting(QWidget *context) override;
    QObject *openIpsWaiting(QWidget *context, IpsGatewayResult reply, bool pokazi) override;
    void closeWaiting(QObject *waiting) override;
    EmailQuestion askEmail(QWidget *context, std::function<void(QString address)> onConfirm) override;
    void closeDialog(QWidget *dialog) override;
    QCoro::Task<> showGatewayError(QWidget *context, QString text) override;
    void showIssueErrorNotice(QWidget *context, QString text) override;
    void printPdf(QWidget *context, QByteArray pdf) override;
    void closePanelSheet(QWidget *panel) override;
    void showLogin() override;
    void showCardPin() override;
    bool isLargeLayout() const override;
    bool isNarrow(QWidget *context) const override;

private:
    std::weak_ptr<const ScreenCatalog> m_screens;
};
