// Asked before a fiscal document is issued or copied, and once after the shell first shows:
// when the middleware says this client is below its minimum version the action is blocked,
// below the recommended one the cashier chooses. Fails open: without an answer from the
// middleware the action goes on.
#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

// true: the caller may go on; false: it stops without a further message. With startup set
// the dialog is still shown and awaited, and the answer is always true.
QCoro::Task<bool> checkAppVersionGate(QWidget *context, bool startup = false);
