/*
 * Builds a grey box that starts hidden, asks the middleware for the e-mail log of one document and
 * fills the box with a row per entry. The constructor starts load(), which hands its result to
 * show(); that one keeps the entries, ends the loading state, adds the rows and emits loaded(). A
 * failed request ends there too, with an empty list, so listeners are told in either case.
 */
#include "ui/widgets/transactions/sent_emails_section.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "ui/utils/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

SentEmailsSection::SentEmailsSection(QString documentNumber, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sentEmailsSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("sentEmailsBox"));
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0xee, 0xee, 0xee));
    box->setPalette(palette);
    m_rows = new QVBoxLayout(box);
    m_rows->setContentsMargins(10, 10, 10, 10);
    m_rows->setSpacing(2);
    outer->addWidget(box);
    hide();
    // With no number, loading ends at once and loaded() is not emitted: nobody could be connected
    // to it yet, so isLoading() tells the state of such a section.
    if (documentNumber.isEmpty()) {
        m_loading = false;
        return;
    }
    async::startDetached(load(std::move(documentNumber)), QStringLiteral("sent e-mails"));
}

QCoro::Task<> SentEmailsSection::load(QString number)
{
    // The coroutine can outlive the widget, for example when the preview closes during the
    // request, so after the wait no member is touched before this pointer is tested.
    QPointer<SentEmailsSection> self(this);
    PosMwUtils::EmailLogQuery query;
    query.documentNumber = number;
    QList<EmailLogEntry> entries;
    try {
        entries = co_await PosMwUtils::getEmailLog(query);
    } catch (const std::exception &) {
        entries.clear(); // nothing is said: the document is what the cashier came for
    }
    if (!self)
        co_return;
    show(std::move(entries));
}

QString SentEmailsSection::sentAtText(const std::optional<QString> &sentAt)
{
    if (!sentAt)
        return QString();
    // The time as written: the zone is dropped, not applied.
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    // A clock ending in 14:05:09+02:00 loses "+02:00" and is shown as 14:05. With the zone left
    // in, the parsed time would carry that offset.
    QString local = *sentAt;
    local.remove(zone);
    const QDateTime at = QDateTime::fromString(local, Qt::ISODateWithMs);
    return at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : *sentAt;
}

void SentEmailsSection::show(QList<EmailLogEntry> entries)
{
    m_entries = std::move(entries);
    m_loading = false;
    // Rows are appended and none are removed, so a second call would repeat the title and the
    // rows.
    if (!m_entries.isEmpty()) {
        auto *title = new QLabel(l10n::tr(QStringLiteral("emailLogSectionTitle")), this);
        QFont bold = title->font();
        bold.setWeight(QFont::Bold);
        title->setFont(bold);
        m_rows->addWidget(title);
        m_rows->addSpacing(6);
        for (const EmailLogEntry &entry : std::as_const(m_entries)) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 2, 0, 2);
            auto *recipient = new QLabel(entry.recipient.value_or(QString()), this);
            recipient->setObjectName(QStringLiteral("sentEmailRecipient"));
            row->addWidget(recipient, 1);
            row->addSpacing(8);
            auto *time = new QLabel(sentAtText(entry.sentAt), this);
            time->setObjectName(QStringLiteral("sentEmailTime"));
            QFont small = time->font();
            small.setPixelSize(12);
            time->setFont(small);
            row->addWidget(time);
            row->addSpacing(6);
            auto *status = new QLabel(this);
            const bool failed = entry.failed();
            status->setObjectName(failed ? QStringLiteral("sentEmailFailed") : QStringLiteral("sentEmailSent"));
            status->setPixmap(failed ? theme::iconPixmap(QStringLiteral("error"), QColor(0xd3, 0x2f, 0x2f), 16)
                                     : theme::iconPixmap(QStringLiteral("check_circle"), QColor(0x2e, 0x7d, 0x32), 16));
            row->addWidget(status);
            m_rows->addLayout(row);
        }
        // A plain show() would not compile here, since the overload taking the entries hides
        // QWidget's; the section appears only once its rows are in place.
        setVisible(true);
    }
    Q_EMIT loaded();
}
