// Choosing the format of a saved e-document.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// "pdf", "xml", or nothing when the cashier went back or tapped beside the dialog.
QCoro::Task<std::optional<QString>> showFileFormatDialog(QWidget *context);
