// The rows of an e-document tab: the e-invoices of one kind ("purchase", "sales") or the
// e-despatch advices ("despatch"), in the order the middleware answered, with what each
// row shows worked out from its record.
#pragma once

#include "core/models/e_invoice/e_despatch_advice.h"
#include "core/models/e_invoice/e_invoice.h"

#include <QAbstractListModel>
#include <QList>

#include <variant>

using EDocument = std::variant<EInvoice, EDespatchAdvice>;

class EDocumentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Display: the title line. The rest as named; ColorRole is the status bar's colour.
    enum Role {
        CounterpartRole = Qt::UserRole + 1,
        StatusLineRole,
        ColorRole,
        UnreadRole,
        HasCommentRole,
        CommentRole,
        CommentTitleRole,
        IdRole,
    };

    explicit EDocumentListModel(QString kind, QObject *parent = nullptr);

    const QString &kind() const { return m_kind; }
    void setDocuments(QList<EDocument> documents);
    const QList<EDocument> &documents() const { return m_documents; }
    // Puts a freshly fetched record in place of the one with the same id; false when the
    // list no longer holds it (it was reloaded meanwhile).
    bool replace(const EDocument &document);
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The document's id as text ("" for an e-invoice without one).
    static QString idOf(const EDocument &document);

private:
    QString m_kind;
    QList<EDocument> m_documents;
};
