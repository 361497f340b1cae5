// One fiscal receipt as the cashier previews it, with its action menu and the e-mails sent
// for it: an image rendering on a sheet, an HTML or PDF rendering as a document page, and
// for the page layout "Invoice" the orientation and layout controls, which fetch the
// rendering again and show it in place. Built from the state and a receipt number (of this
// register or another); it fetches the receipt itself when none is handed in, so any
// screen that knows a number (the journal, the remote search, the e-mail log) can open it.
#pragma once

#include "core/models/invoice/invoice_result.h"
#include "ui/widgets/transactions/journal_parts.h"
#include "ui/widgets/transactions/preview_utils.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QVBoxLayout;

class ReceiptPreview : public QWidget
{
    Q_OBJECT
public:
    struct Source
    {
        QString number;
        bool remote = false; // a receipt of another register
    };

    // receipt: as already fetched with rendering; none: fetched now (a spinner meanwhile).
    ReceiptPreview(JournalParts parts, Source source, std::optional<TransactionResponse> receipt = std::nullopt,
                   std::optional<journal_prefs::Rendering> rendering = std::nullopt,
                   std::function<void()> refresh = {}, QWidget *parent = nullptr);

    // GET invoices/<number>, or the remote search, for that rendering. None: another
    // register has no such receipt. Throws the middleware's error.
    static QCoro::Task<std::optional<TransactionResponse>> fetch(Source source, journal_prefs::Rendering rendering);

    enum class Opened { Shown, NotFound, Failed };
    // Fetches with the settings' rendering under a spinner and opens the preview: an image
    // on a sheet (closing it runs refresh), HTML and PDF as a page. A failed fetch has been
    // alerted; NotFound is for the caller to tell.
    static QCoro::Task<Opened> open(QWidget *context, JournalParts parts, Source source,
                                    std::function<void()> refresh = {});
    // Opens one already fetched.
    static void show(QWidget *context, JournalParts parts, Source source, TransactionResponse receipt,
                     journal_prefs::Rendering rendering, std::function<void()> refresh = {});

    const std::optional<TransactionResponse> &receipt() const { return m_receipt; }
    const journal_prefs::Rendering &rendering() const { return m_rendering; }
    // The menu as shown (key, label).
    QList<QPair<QString, QString>> menu() const;
    // Runs a menu entry as a tap on it does.
    void select(const QString &key);

    // Objects: "receiptPreview"; its document "receiptImage" (image formats) or the
    // document page "receiptDocument"; "previewMenu" (image formats); "invoiceViewOptions".
Q_SIGNALS:
    // The receipt is shown (again, after a view change).
    void shown();
    void changeFailed();

private:
    QCoro::Task<> load();
    QCoro::Task<> changeView(QString change);
    void build();

    JournalParts m_parts;
    Source m_source;
    std::optional<TransactionResponse> m_receipt;
    journal_prefs::Rendering m_rendering;
    std::function<void()> m_refresh;
    PreviewUtils m_utils;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
};
