// The window shown when start-up stops before the root: the reason, and a button that
// closes the program. Closing it ends the process with a failure exit code.
#pragma once

#include <QWidget>

class StartupFailureWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StartupFailureWindow(const QString &reason, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
