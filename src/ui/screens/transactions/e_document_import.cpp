/*
 * Shows what an import would do and then runs it on request. The constructor builds four stacked
 * pages (busy, error, nothing to import, rows) and starts getData, which makes a dry run and picks
 * the page for its answer. From the rows page the import button starts runImport, which asks first
 * and then calls the same fetch function with dryRun false. Both coroutines hold a QPointer to the
 * form, as it can be closed while they wait, and m_importing keeps a second import from starting
 * meanwhile.
 */
#include "ui/screens/transactions/e_document_import.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/models/import_result_model.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/transactions/journal_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScroller>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// One card per row: the article in bold, under it the marker and the row text (3 lines).
class ImportRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A fixed height, which the list's uniform item sizes rely on. Changing 92 means changing the
    // offsets in paint too.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), 92};
    }

    // Draws inside a card inset by 4 on each side, so a 92 high row has an 84 high card. The title
    // takes offsets 6 to 28 from the card's top and the row text starts at 30.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(4, 4, -4, -4);
        painter->setPen(QColor(0xE0, 0xE0, 0xE0));
        painter->setBrush(option.palette.base());
        painter->drawRoundedRect(card, 6, 6);
        QFont bold = option.font;
        bold.setWeight(QFont::Bold);
        painter->setFont(bold);
        painter->setPen(option.palette.text().color());
        const QRect title = card.adjusted(12, 6, -12, 0);
        painter->drawText(QRect(title.topLeft(), QSize(title.width(), 22)), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, title.width()));
        const QColor color = index.data(Qt::ForegroundRole).value<QColor>();
        const bool failed = index.data(ImportResultModel::FailedRole).toBool();
        const bool missing = index.data(ImportResultModel::MissingRole).toBool();
        const QRect marker(card.left() + 12, card.top() + 34, 20, 20);
        // Failed and missing rows share the error icon. A missing row draws it in the normal text
        // colour, the others in the colour the model supplies.
        const QString icon = failed || missing ? QStringLiteral("error") : QStringLiteral("check_circle");
        theme::icon(icon, missing ? option.palette.text().color() : color).paint(painter, marker);
        painter->setFont(option.font);
        painter->setPen(color);
        // In a card 392 wide the marker covers 12 to 31, so the text starts at 41 and is 338 wide.
        // Its height is 83 - 34 = 49.
        const QRect text(marker.right() + 10, card.top() + 30, card.right() - marker.right() - 22, card.bottom() - card.top() - 34);
        QString shown = index.data(ImportResultModel::RowTextRole).toString();
        const QFontMetrics metrics(option.font);
        // elidedText measures a single line, so the limit is three line widths less four average
        // characters, a reserve for the space word wrapping leaves at line ends. With a width of
        // 338 and characters of 7 that is 1014 - 28 = 986.
        if (metrics.boundingRect(text, Qt::TextWordWrap, shown).height() > 3 * metrics.lineSpacing())
            shown = metrics.elidedText(shown, Qt::ElideRight, text.width() * 3 - metrics.averageCharWidth() * 4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
        painter->restore();
    }
};

QString txt(const QString &key)
{
    return l10n::tr(key);
}

} // namespace

EInvoiceImport::EInvoiceImport(Fetch fetch, std::function<void()> onImported, Keys keys, QWidget *parent)
    : QWidget(parent)
    , m_fetch(std::move(fetch))
    , m_onImported(std::move(onImported))
    , m_keys(std::move(keys))
{
    setObjectName(QStringLiteral("eDocumentImport"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    m_views = new QStackedWidget(this);
    column->addWidget(m_views, 1);

    // The busy page has to be added first, because getData selects it by index 0.
    auto *busyPage = new QWidget(m_views);
    auto *busyColumn = new QVBoxLayout(busyPage);
    m_busy = new CircularProgress(44, busyPage);
    m_busy->setObjectName(QStringLiteral("importBusy"));
    busyColumn->addWidget(m_busy, 0, Qt::AlignCenter);
    m_views->addWidget(busyPage);

    auto *errorPage = new QWidget(m_views);
    auto *errorColumn = new QVBoxLayout(errorPage);
    m_error = new QLabel(errorPage);
    m_error->setObjectName(QStringLiteral("importError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    QFont headline = m_error->font();
    headline.setPointSizeF(headline.pointSizeF() * 1.6);
    m_error->setFont(headline);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, theme::errorColor());
    m_error->setPalette(red);
    errorColumn->addStretch();
    errorColumn->addWidget(m_error);
    errorColumn->addSpacing(20);
    auto *close = new KitButton(txt(QStringLiteral("close")), errorPage);
    close->setObjectName(QStringLiteral("importClose"));
    connect(close, &QPushButton::clicked, this, [this] { closeJournalPage(this); });
    errorColumn->addWidget(close, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_views->addWidget(errorPage);

    m_nothing = new QLabel(txt(QStringLiteral("importNothing")), m_views);
    m_nothing->setObjectName(QStringLiteral("importNothing"));
    m_nothing->setAlignment(Qt::AlignCenter);
    m_nothing->setWordWrap(true);
    m_views->addWidget(m_nothing);

    m_rowsPage = new QWidget(m_views);
    auto *rowsColumn = new QVBoxLayout(m_rowsPage);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(txt(QStringLiteral("importResults")), m_rowsPage);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    m_importButton = new KitButton(txt(QStringLiteral("importResultsButton")), m_rowsPage);
    m_importButton->setObjectName(QStringLiteral("importResultsButton"));
    connect(m_importButton, &QPushButton::clicked, this,
            [this] { async::startDetached(runImport(), QStringLiteral("e-document import")); });
    header->addWidget(m_importButton);
    rowsColumn->addLayout(header);
    // Owned by the form and shared: getData fills it, the list view draws it, and its canImport
    // decides whether the import button is visible.
    m_model = new ImportResultModel(this);
    auto *rows = new QListView(m_rowsPage);
    rows->setObjectName(QStringLiteral("importRows"));
    rows->setModel(m_model);
    rows->setItemDelegate(new ImportRowDelegate(rows));
    rows->setUniformItemSizes(true);
    rows->setFrameShape(QFrame::NoFrame);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the rows be scrolled by dragging with the left button or a finger.
    QScroller::grabGesture(rows->viewport(), QScroller::LeftMouseButtonGesture);
    rowsColumn->addWidget(rows, 1);
    m_views->addWidget(m_rowsPage);
    setMinimumHeight(320);

    // Comes last because getData uses the pages, the model and the button, and a QCoro task starts
    // running as soon as it is called.
    async::startDetached(getData(), QStringLiteral("e-document import dry run"));
}

// The label's parent is the error page, so the page needs no member of its own.
void EInvoiceImport::showError(const QString &text)
{
    m_error->setText(text);
    m_views->setCurrentWidget(m_error->parentWidget());
}

// Shows exactly one page for each outcome: error, nothing to import, or the rows.
QCoro::Task<> EInvoiceImport::getData()
{
    QPointer<EInvoiceImport> self(this);
    m_views->setCurrentIndex(0);
    std::optional<PosMwUtils::ImportAnswer> answer;
    try {
        answer = co_await m_fetch(true);
    } catch (const std::exception &) {
        answer.reset(); // an answer that cannot be read
    }
    if (!self)
        co_return;
    // The unreadable text covers an exception as well as an answer with neither error nor data.
    // Testing this first means the branches below can rely on one of the two being there.
    if (!answer || (!answer->error && !answer->data)) {
        showError(txt(QStringLiteral("importErrorUnreadable")));
    } else if (answer->error) {
        // The status code becomes part of the key: 404 looks up "importError_404". An error
        // without a code gets the unreadable text.
        const std::optional<qint64> code = answer->error->statusCode;
        showError(code ? txt(QStringLiteral("importError_") + QString::number(*code))
                       : txt(QStringLiteral("importErrorUnreadable")));
    } else if (answer->data->isEmpty()) {
        m_views->setCurrentWidget(m_nothing);
    } else {
        m_model->setRows(*answer->data);
        // The rows are shown even when none can be imported; only the button is hidden then.
        m_importButton->setVisible(m_model->canImport());
        m_views->setCurrentWidget(m_rowsPage);
    }
    // Sent after every outcome, errors included, but not when the form was closed during the
    // request.
    Q_EMIT dryRunShown();
}

QCoro::Task<> EInvoiceImport::runImport()
{
    if (m_importing)
        co_return;
    // Set before the question opens, so a second tap on the button cannot open another dialog. It
    // is cleared on cancelling and once the answer has been handled.
    m_importing = true;
    QPointer<EInvoiceImport> self(this);
    YesNoDialog::Options options;
    options.text = txt(m_keys.confirm);
    auto *dialog = new YesNoDialog(std::move(options));
    const int chosen = co_await kit::openDialog(this, dialog);
    if (!self)
        co_return;
    if (chosen != QDialog::Accepted) {
        m_importing = false;
        co_return;
    }
    std::optional<PosMwUtils::ImportAnswer> answer;
    try {
        LoadingOverlay overlay = LoadingOverlay::of(this);
        answer = co_await overlay.during(m_fetch(false));
    } catch (const std::exception &) {
        answer.reset();
    }
    // Success needs an answer with data and without an error. The data only has to be present, so
    // an empty list counts as imported too.
    const bool imported = answer && !answer->error && answer->data;
    if (imported && m_onImported)
        m_onImported();
    if (!self)
        co_return;
    m_importing = false;
    Q_EMIT importEnded(imported);
    AlertOptions alert;
    alert.title = txt(imported ? QStringLiteral("success") : QStringLiteral("error"));
    if (imported) {
        // The window is looked up before the form closes, so the success alert has a context other
        // than the closing form. The QPointer turns null if the window goes as well.
        QPointer<QWidget> window = this->window();
        closeJournalPage(this);
        alert.context = window;
        co_await showAlertDialog(txt(m_keys.success), std::move(alert));
        co_return;
    }
    // After a failure the form stays open with its rows, and as m_importing is already cleared the
    // button can be used again.
    alert.context = this;
    co_await showAlertDialog(txt(m_keys.failed), std::move(alert));
}
