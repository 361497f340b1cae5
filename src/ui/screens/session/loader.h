// Between the login and the shell: brings the device data up to date, signs in the
// automatic-login cashier, selects the default table when none is (after a logout), asks the
// fiscal processor for its status and leads on to the security-element PIN entry or to the
// shell's first menu the cashier may use. A failure never leaves the cashier on the spinner:
// it says what failed and offers to try again.
#pragma once

#include "core/models/auth/cashier.h"

#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CircularProgress;
class QLabel;
class QPushButton;

class Loader : public QWidget
{
    Q_OBJECT

public:
    explicit Loader(QWidget *parent = nullptr);

    QCoro::Task<> initializeData();

    // The shell menu (as route arguments) that the cashier's rights open first.
    static QVariantMap mainScreenArguments(const std::optional<Cashier> &cashier);

    // A failure shows as "loaderFailure" with its retry button "loaderRetry".

Q_SIGNALS:
    void finished(const QString &route, const QVariantMap &arguments);

private:
    QCoro::Task<bool> setDeviceSettings();
    // True when the cashier asked to try again.
    QCoro::Task<bool> checkPin();
    void goToMainScreen();
    QCoro::Task<bool> goToSettingsScreenOnError(QString details);
    void leave(const QString &route, const QVariantMap &arguments);
    void showFailure(const QString &text);

    QWidget *m_spinner = nullptr;
    QWidget *m_failureBox = nullptr;
    QLabel *m_failureLabel = nullptr;
    QPushButton *m_retry = nullptr;
    bool m_running = false;
};
