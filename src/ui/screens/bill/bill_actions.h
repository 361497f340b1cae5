// What the bill panel's main button, F10/F12 and the send menu start: the print flow that
// takes the bill from the checks through payment to the fiscal receipt, or the e-mailed
// receipt. The panel only forwards; it is given its actions when it is built, so it can be
// shown (and tested) with others.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

class BillActions : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The main button in print mode (printMode true) or e-mail mode, F10 and F12 alike.
    virtual void printPressed(bool printMode) = 0;
    // The send menu's e-mail entry.
    virtual void sendAsEmail() = 0;
    // A flow is running (the panel keeps its main button disabled meanwhile).
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void runningChanged(bool running);
};
