// The action menu of a fiscal receipt's preview: which entries a receipt offers, in their
// order, and the right each entry needs of the cashier.
#pragma once

#include "core/models/invoice/invoice_result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace receipt_options {

struct PreviewOption
{
    QString key;      // the action
    QString labelKey; // its translation key

    bool operator==(const PreviewOption &) const = default;
};

struct Context
{
    // A receipt of another register (found by the remote search).
    bool remote = false;
    // The register's allowed transaction types hold Refund.
    bool refundAllowed = false;
    // (group "invoice", right); must fail closed with nobody signed in.
    std::function<bool(const QString &right)> hasRight;
};

// The entries in menu order: copy, copyEmail, dispatch, save, refund, duplicate, the
// advance entries, pursLinkLabel; each only where the receipt, the register and the
// cashier's rights allow it.
QList<PreviewOption> previewOptions(const TransactionResponse &receipt, const Context &context);

// The right of the group "invoice" an action needs; none for those that change no bill
// (save, dispatch, the verification link).
std::optional<QString> requiredRight(const QString &key);

// "invoice-<number>.<format>" for saving the stored rendering; none when the rendering's
// format is not one of the kinds it can be (png, pdf, html).
std::optional<QString> saveFileName(const TransactionResponse &receipt);

} // namespace receipt_options
