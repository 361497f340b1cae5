// Finding a receipt that another register issued: the cashier types its number, or scans
// the verification code printed on it (only a link to the verification site is asked
// about); the found receipt opens in its preview, marked as another register's. The text
// above the number names the taxpayer's TIN as the certificate gives it.
#pragma once

#include "ui/widgets/transactions/journal_parts.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class CircularProgress;
class QLabel;
class QLineEdit;
class QToolButton;
class SettingsField;
class ActionButtons;

class RemoteInvoiceSearch : public QWidget
{
    Q_OBJECT
public:
    explicit RemoteInvoiceSearch(JournalParts parts, QWidget *parent = nullptr);

    // The certificate's TIN as shown: "RS123456" gives "123456"; other values stay.
    static QString shownTin(const QString &certificateTin);

    QCoro::Task<> find();
    QCoro::Task<> processScannedCode(QString text);
    bool isLoading() const { return m_loading; }
    const QString &tin() const { return m_tin; }

    // Objects: "remoteSearchText", "remoteNumber" (in its field "remoteNumberField"),
    // "remoteScan", "remoteBusy", "actionConfirm", "actionCancel".
Q_SIGNALS:
    void tinLoaded();
    void loadingChanged(bool loading);

private:
    QCoro::Task<> loadTin();
    QCoro::Task<> checkCamera();
    void setLoading(bool loading);
    void showScanner();

    JournalParts m_parts;
    QString m_tin;
    bool m_loading = false;
    QLabel *m_text;
    QLineEdit *m_number;
    SettingsField *m_numberField;
    QToolButton *m_scan;
    CircularProgress *m_busy;
    ActionButtons *m_buttons;
};
