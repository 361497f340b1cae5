/*
 * Presents e-invoices and despatch advices through one set of roles, though a row's record is one
 * of two types. data() answers the id first, as both types have one, then branches on the type
 * held. For invoices the kind given at construction also decides which party is named and takes
 * part in the colour. setDocuments() resets the list, while replace() finds a record by its id
 * text and changes only that row, so selection and scrolling survive.
 */
#include "ui/models/e_document_list_model.h"

#include "core/localization/localization.h"
#include "core/rules/e_document_rules.h"

#include <QColor>

namespace {

// The day is the local one: an instant of 23:30 UTC on 1 May shows as 02.05. on a device at UTC+2.
// Without a date a dash stands in.
QString shownDay(const std::optional<Timestamp> &date)
{
    return date ? date->dateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("-");
}

QString itemTitle(const QString &titleKey, const QString &number, const std::optional<Timestamp> &date)
{
    // The two translations are joined with nothing between them, so any space has to come from the
    // texts themselves.
    return l10n::tr(titleKey)
        + l10n::tr(QStringLiteral("eInvoice_item_title"), {{QStringLiteral("p"), number}, {QStringLiteral("p1"), shownDay(date)}});
}

bool hasInvoiceComment(const EInvoice &invoice)
{
    const QString status = invoice.status.value_or(QString());
    // Only these four statuses let a comment show, matched with exact case; a missing status reads
    // as empty and matches none.
    const bool answered = status == u"Approved" || status == u"Rejected" || status == u"Cancelled" || status == u"Storno";
    return answered && !invoice.getComment().isEmpty();
}

} // namespace

EDocumentListModel::EDocumentListModel(QString kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(std::move(kind))
{
}

void EDocumentListModel::setDocuments(QList<EDocument> documents)
{
    beginResetModel();
    m_documents = std::move(documents);
    endResetModel();
}

QString EDocumentListModel::idOf(const EDocument &document)
{
    // The numeric invoice id becomes text so that it compares like the advice's id in rowOf().
    // With two alternatives in the variant, not being an invoice means being an advice.
    if (const auto *invoice = std::get_if<EInvoice>(&document))
        return invoice->invoiceId ? QString::number(*invoice->invoiceId) : QString();
    return std::get<EDespatchAdvice>(document).id;
}

int EDocumentListModel::rowOf(const QString &id) const
{
    // Invoices without an id all have "" as theirs, so a search for it would hit an unrelated one.
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_documents.size(); ++i)
        if (idOf(m_documents.at(i)) == id)
            return int(i);
    return -1;
}

bool EDocumentListModel::replace(const EDocument &document)
{
    // Looked up anew on each call, because a row number from before the fetch may since belong to
    // another document.
    const int row = rowOf(idOf(document));
    if (row < 0)
        return false;
    m_documents[row] = document;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
    return true;
}

int EDocumentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_documents.size());
}

QVariant EDocumentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_documents.size())
        return {};
    const EDocument &document = m_documents.at(index.row());
    if (role == IdRole)
        return idOf(document);
    if (const auto *invoice = std::get_if<EInvoice>(&document)) {
        // On a sales invoice the other party is the customer; for any other kind it is the
        // supplier.
        const bool sales = m_kind == u"sales";
        switch (role) {
        case Qt::DisplayRole:
            return itemTitle(invoice->titleKey(), invoice->invoiceNumber, invoice->issueDate);
        case CounterpartRole:
            return l10n::tr(sales ? QStringLiteral("bayer") : QStringLiteral("seller")) + QStringLiteral(": ")
                + (sales ? invoice->customer.name : invoice->supplier.name);
        case StatusLineRole:
            // A missing amount counts as 0, and the point is the decimal separator whatever the
            // locale: 12.5 gives "12.50".
            return l10n::tr(QStringLiteral("amount")) + QStringLiteral(": ")
                + QString::number(invoice->totalAmount.value_or(0), 'f', 2) + QStringLiteral(", ")
                + l10n::tr(QStringLiteral("status")) + QStringLiteral(": ")
                + l10n::tr(invoice->status.value_or(QString()));
        case ColorRole:
            return QColor::fromRgba(e_documents::eInvoiceColor(m_kind, invoice->status));
        case UnreadRole:
            // Only an explicit false is unread; a record that doesn't say counts as read.
            return invoice->isRead == std::optional<bool>(false);
        case HasCommentRole:
            return hasInvoiceComment(*invoice);
        case CommentRole:
            return invoice->getComment();
        case CommentTitleRole:
            // The key is built from the status in lower case: "Approved" asks for
            // "eInvoice_approved_comment".
            return l10n::tr(QStringLiteral("eInvoice_") + invoice->status.value_or(QString()).toLower()
                            + QStringLiteral("_comment"));
        default:
            return {};
        }
    }
    const auto &advice = std::get<EDespatchAdvice>(document);
    switch (role) {
    case Qt::DisplayRole:
        return itemTitle(QStringLiteral("eDespatch"), advice.documentNumber, advice.issueDate);
    case CounterpartRole:
        return l10n::tr(QStringLiteral("seller")) + QStringLiteral(": ") + advice.supplier.name;
    case StatusLineRole: {
        // The status becomes part of the translation key, so a missing one asks for
        // "eDespatch_status_Unknown".
        QString line = l10n::tr(QStringLiteral("status")) + QStringLiteral(": ")
            + l10n::tr(QStringLiteral("eDespatch_status_") + advice.status.value_or(QStringLiteral("Unknown")));
        // The receipt's own status is added only when there is one, as in "status: ..., receipt:
        // ...".
        if (advice.receiptAdviceStatus && !advice.receiptAdviceStatus->isEmpty())
            line += QStringLiteral(", ") + l10n::tr(QStringLiteral("eDespatch_receiptAdvice")) + QStringLiteral(": ")
                + l10n::tr(QStringLiteral("eDespatch_ra_") + *advice.receiptAdviceStatus);
        return line;
    }
    case ColorRole:
        return QColor::fromRgba(e_documents::despatchColor(advice.status));
    case UnreadRole:
        return advice.isRead == std::optional<bool>(false);
    case HasCommentRole:
        // Unlike CommentRole, which hands out the reason whatever the status, this needs a
        // cancelled advice as well as a text.
        return advice.status == std::optional<QString>(QStringLiteral("Cancelled"))
            && !advice.cancelReason.value_or(QString()).isEmpty();
    case CommentRole:
        return advice.cancelReason.value_or(QString());
    case CommentTitleRole:
        return l10n::tr(QStringLiteral("eDespatch_cancelReason"));
    default:
        return {};
    }
}
