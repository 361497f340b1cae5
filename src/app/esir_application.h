// The application object. An exception that escapes an event handler is captured and
// forwarded instead of ending the process; the handler's work is abandoned.
#pragma once

#include <QApplication>

class EsirApplication : public QApplication
{
    Q_OBJECT
public:
    EsirApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
