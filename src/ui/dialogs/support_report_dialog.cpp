/*
 * Collects a problem description in a scrolling form and sends it through PosMwUtils while a
 * loader layer covers the dialog. An edit that makes the text too long is cut by limitLength() in
 * the textChanged handler. send() is a coroutine started by the send button; after its wait it may
 * find the dialog destroyed, the request stopped, or a result to announce. Success closes the
 * dialog before the alert, while failure and stopping leave it open for another try. m_stopped
 * carries the stop button's press to the code after the wait.
 */
#include "ui/dialogs/support_report_dialog.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/models/api_request/error_response.h"
#include "ui/dialogs/alert_dialog.h"
#include "core/platform/async_utils.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_backup.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/dialogs/message_loader.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

SupportReportDialog::SupportReportDialog(QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("supportReportDialog"));
    setUserClosable(false);
    setTitle(l10n::tr(QStringLiteral("supportTitle")));
    auto *outer = body();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept in m_content so that preferredSizeFor() can measure the form itself rather than the
    // scroll area around it.
    auto *content = new QWidget;
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(l10n::tr(QStringLiteral("supportIntro")), content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(20);
    auto *caption = new QLabel(l10n::tr(QStringLiteral("supportDescription")), content);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    column->addWidget(caption);
    column->addSpacing(8);

    m_description = new QPlainTextEdit(content);
    m_description->setObjectName(QStringLiteral("supportDescription"));
    // An outlined field; the room on the right is for the clear button.
    m_description->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { border: 1px solid palette(mid); border-radius: 8px; padding: 14px 44px 14px 14px; }"
        "QPlainTextEdit:focus { border: 2px solid palette(highlight); }"));
    m_description->setPlaceholderText(l10n::tr(QStringLiteral("supportDescriptionHint")));
    m_description->setTabChangesFocus(true);
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    // The 32 equals the 14 pixels of padding above and below plus the 2-pixel focused border
    // twice. With a line spacing of 20 the field ranges from 112 to 232 pixels; longer text
    // scrolls inside it.
    m_description->setMinimumHeight(4 * lineHeight + 32);
    m_description->setMaximumHeight(10 * lineHeight + 32);
    column->addWidget(m_description);
    column->addStretch();

    // A child of the field but in no layout, so the textChanged handler places it by hand. With a
    // 600-pixel field and a 30-pixel button it lands at x = 568, inside the right padding.
    m_clear = new QToolButton(m_description);
    m_clear->setObjectName(QStringLiteral("supportClear"));
    m_clear->setIcon(kit::icon(QStringLiteral("close"), kit::textMuted(this), 20));
    m_clear->setToolTip(l10n::tr(QStringLiteral("close")));
    m_clear->setAutoRaise(true);
    m_clear->hide();
    connect(m_clear, &QToolButton::clicked, m_description, &QPlainTextEdit::clear);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        limitLength();
        m_clear->setVisible(!m_description->toPlainText().isEmpty());
        m_clear->move(m_description->width() - m_clear->sizeHint().width() - 2, 2);
    });
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    outer->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new KitButton(l10n::tr(QStringLiteral("printErrorCancel")), this);
    cancel->setObjectName(QStringLiteral("supportCancel"));
    cancel->setKind(KitButton::Kind::Text);
    m_send = new KitButton(l10n::tr(QStringLiteral("send")), this);
    m_send->setObjectName(QStringLiteral("supportSend"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this,
            [this] { async::startDetached(send(), QStringLiteral("supportReport")); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);
    outer->addLayout(buttons);
}

std::optional<QSize> SupportReportDialog::preferredSizeFor(const QSize &area) const
{
    constexpr int kPadding = 24; // the card's padding on each side
    constexpr int kTextWidth = 600;
    const int width = std::min(area.width(), kTextWidth + 2 * kPadding);
    const int inner = width - 2 * kPadding;
    // Wrapped labels grow taller as the width shrinks, so the content is measured at the width it
    // will get: an area 1000 wide gives a width of 648 and an inner 600, an area 500 wide gives
    // 500 and 452.
    const int content = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner)
                                                       : m_content->sizeHint().height();
    const int buttons = m_send->sizeHint().height();
    const int height = 2 * kPadding + heightForTitle(inner) + 16 + content + 16 + buttons + 4;
    // When the area is lower than the wanted height, the form scrolls and the buttons stay outside
    // the scrolled part.
    return QSize(width, std::min(area.height(), height));
}

void SupportReportDialog::limitLength()
{
    const QString text = m_description->toPlainText();
    if (text.size() <= support_report::kMaxDescriptionLength)
        return;
    QTextCursor cursor = m_description->textCursor();
    // setPlainText() below puts the cursor at the start, so its position is kept, clipped to the
    // new end: pasting 30 characters after 1990 leaves 2000 with the cursor at 2000. The cut falls
    // on the end of the text, wherever the insertion was.
    const int position = std::min(cursor.position(), support_report::kMaxDescriptionLength);
    // Without the blocker setPlainText() would emit textChanged and re-enter the handler that
    // called this method.
    const QSignalBlocker block(m_description);
    m_description->setPlainText(text.left(support_report::kMaxDescriptionLength));
    cursor = m_description->textCursor();
    cursor.setPosition(position);
    m_description->setTextCursor(cursor);
}

QCoro::Task<> SupportReportDialog::send()
{
    // The dialog may be destroyed while the coroutine is suspended; this guard tells afterwards
    // whether members may still be touched.
    QPointer<SupportReportDialog> self(this);
    // The report has no time-out, so the cashier may stop waiting: the request is
    // abandoned and the dialog stays with its text.
    m_stopped = false;
    auto *client = new HttpClient(this);
    auto *loader = new MessageLoader(l10n::tr(QStringLiteral("supportSending")));
    auto *stop = new KitButton(l10n::tr(QStringLiteral("supportStopWaiting")), loader);
    stop->setObjectName(QStringLiteral("supportStopWaiting"));
    stop->setKind(KitButton::Kind::Text);
    loader->body()->addSpacing(16);
    loader->body()->addWidget(stop, 0, Qt::AlignHCenter);
    // With client as the context the connection ends with it, and client is a child of the dialog,
    // so neither captured pointer is used after its object is gone.
    connect(stop, &QPushButton::clicked, client, [this, client] {
        m_stopped = true;
        client->close();
    });
    ModalLayer::Options layerOptions;
    layerOptions.placement = ModalLayer::Placement::Center;
    layerOptions.scrim = QColor(0, 0, 0, 100);
    QPointer<ModalLayer> layer = ModalLayer::open(this, loader, layerOptions);
    std::optional<QString> details;
    bool failed = false;
    try {
        const QString text = m_description->toPlainText();
        co_await PosMwUtils::sendSupportReport(text, client);
    } catch (const ErrorException &error) {
        // C++ does not allow co_await inside a catch handler, so the handlers only record the
        // outcome and the alert is shown after them.
        failed = true;
        details = error.errorResponse().message;
    } catch (const std::exception &) {
        failed = true;
    }
    // The loader is taken down before the check of self, so it goes even when the dialog no longer
    // exists.
    if (layer)
        layer->dismiss(0);
    if (!self)
        co_return;
    client->deleteLater();
    // A stopped request ends here without an alert, whether the call threw or completed.
    if (m_stopped)
        co_return;
    if (!failed) {
        accept();
        AlertOptions options;
        // The dialog's own window is going away: the alert goes to the application's.
        if (Navigator *root = Navigator::root())
            options.context = root->window();
        options.title = l10n::tr(QStringLiteral("support"));
        const QString message = l10n::tr(QStringLiteral("supportSuccess"));
        co_await showAlertDialog(message, options);
        co_return;
    }
    AlertOptions options;
    options.context = self.data();
    options.title = l10n::tr(QStringLiteral("error"));
    options.details = details;
    const QString message = l10n::tr(QStringLiteral("supportError"));
    co_await showAlertDialog(message, options);
}
