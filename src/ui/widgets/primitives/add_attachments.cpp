/*
 * Keeps a list of Base64 texts and shows it as rows that are thrown away and rebuilt after each
 * change. The list is filled once from the bill's e-invoice draft; later changes are not written
 * back here but announced through changed(), which carries the complete list. Adding is a
 * coroutine that waits for the file chooser, so the widget may be gone and the list may have grown
 * by the time it resumes.
 */
#include "ui/widgets/primitives/add_attachments.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "core/platform/file_picking.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace attachments {

// The content decides, not the file name: the bytes must begin with the PDF signature. A cancelled
// pick would fall into the default branch and count as unreadable, so callers have to sort it out
// first, as addDocument does.
FileCheck checkPdf(const files::PickedFile &picked)
{
    switch (picked.status) {
    case files::PickStatus::TooLarge:
        return FileCheck::TooLarge;
    case files::PickStatus::Picked:
        return picked.bytes.startsWith("%PDF-") ? FileCheck::Accepted : FileCheck::NotPdf;
    default:
        return FileCheck::Unreadable;
    }
}

} // namespace attachments

AddAttachments::AddAttachments(QWidget *parent)
    : QWidget(parent)
{
    if (DataService *data = DataService::instance(); data && data->bill()) {
        // An attachment without data still takes a place in the list, as an empty text, so
        // positions here match those in the draft.
        if (const std::optional<EInvoice> &draft = data->bill()->eInvoice())
            for (const Attachments &attachment : draft->attachments)
                m_attachments.append(attachment.data.value_or(QString()));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_add = new KitButton(l10n::tr(QStringLiteral("addAttachment")), this);
    m_add->setObjectName(QStringLiteral("addAttachment"));
    m_add->setIconName(QStringLiteral("attach_file"));
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    connect(m_add, &QPushButton::clicked, this, [this] {
        async::startDetached(addDocument(), QStringLiteral("addAttachment"));
    });
    // Needs m_add and m_rows to exist, hence last. It also sets the button's enabled state for a
    // draft that is already full; changed() is not emitted for this initial list.
    rebuildRows();
}

QCoro::Task<> AddAttachments::addDocument()
{
    // The coroutine can outlive the widget while the chooser is open. After the co_await, self has
    // to be tested before any member is touched.
    QPointer<AddAttachments> self(this);
    if (m_attachments.size() >= attachments::kMaxCount)
        co_return;
    QStringList filters{QStringLiteral("PDF (*.pdf)")};
    files::PickedFile picked = co_await files::pickFile(QString(), std::move(filters),
                                                        attachments::kSizeLimitBytes);
    if (!self || picked.status == files::PickStatus::Cancelled)
        co_return;
    // Another add may have filled the list while the chooser was open.
    if (m_attachments.size() >= attachments::kMaxCount)
        co_return;

    switch (attachments::checkPdf(picked)) {
    case attachments::FileCheck::TooLarge:
        showToast(l10n::tr(QStringLiteral("eInvoice_fileSizeLimit"),
                           {{QStringLiteral("p"), QString::number(attachments::kSizeLimitMb)}}),
                  {.context = this, .duration = 30'000, .type = ToastType::Error});
        co_return;
    case attachments::FileCheck::NotPdf:
        showToast(l10n::tr(QStringLiteral("attachmentNotPdf")),
                  {.context = this, .type = ToastType::Error});
        co_return;
    case attachments::FileCheck::Unreadable:
        // The error capture hears of it, and the cashier too.
        showToast(l10n::tr(QStringLiteral("attachmentUnreadable")),
                  {.context = this, .type = ToastType::Error});
        // Thrown after the toast, so the coroutine ends here with the list unchanged and no
        // changed() signal.
        throw std::runtime_error("the attachment cannot be read: " + picked.path.toStdString());
    case attachments::FileCheck::Accepted:
        break;
    }
    // Base64 takes four characters for every three bytes, so a file of 25,000,000 bytes becomes a
    // text of 33,333,336 characters.
    m_attachments.append(QString::fromLatin1(picked.bytes.toBase64()));
    rebuildRows();
    Q_EMIT changed(m_attachments);
}

void AddAttachments::removeAt(int index)
{
    if (index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    rebuildRows();
    // Emitted after the rows are rebuilt, so a listener finds list and rows in step.
    Q_EMIT changed(m_attachments);
}

// Rebuilding everything keeps the numbering and the remove buttons right: after the first of three
// documents is removed, the other two become 1 and 2 and their buttons carry the indexes 0 and 1.
void AddAttachments::rebuildRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Out of the tree at once (a search for rows finds only the new ones), deleted later
        // because the remove button that got us here is still in its signal.
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);
            w->deleteLater();
        }
        // Deletes only the layout's item; takeAt handed over its ownership, while the widget is
        // deleted separately above.
        delete item;
    }
    for (int i = 0; i < m_attachments.size(); ++i) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("attachmentRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(5, 5, 5, 5);
        auto *label = new QLabel(l10n::tr(QStringLiteral("document")) + u' ' + QString::number(i + 1), row);
        label->setObjectName(QStringLiteral("attachmentLabel"));
        line->addWidget(label);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("attachmentRemove"));
        remove->setAutoRaise(true);
        remove->setIcon(kit::icon(QStringLiteral("close"), palette().color(QPalette::WindowText), 24));
        remove->setIconSize(QSize(24, 24));
        remove->setMinimumSize(kit::kMinTouch, kit::kMinTouch);
        line->addWidget(remove);
        line->addStretch(1);
        m_rows->addWidget(row);
        // The index is captured by value and stays valid only because no row survives a change to
        // the list.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeAt(i); });
    }
    // With three documents the button is disabled; removing one enables it again. addDocument
    // checks the limit itself as well, since it is public and can be called without the button.
    m_add->setEnabled(m_attachments.size() < attachments::kMaxCount);
}
