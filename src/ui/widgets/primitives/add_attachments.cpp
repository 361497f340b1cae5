#include "ui/widgets/primitives/add_attachments.h"

#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace attachments {

FileCheck readPdf(const QString &path, QByteArray *content)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return FileCheck::Unreadable;
    if (info.size() > kSizeLimitBytes)
        return FileCheck::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileCheck::Unreadable;
    // One byte more than allowed tells a file that grew since it was measured.
    QByteArray bytes = file.read(kSizeLimitBytes + 1);
    if (bytes.size() > kSizeLimitBytes)
        return FileCheck::TooLarge;
    if (!bytes.startsWith("%PDF-"))
        return FileCheck::NotPdf;
    *content = std::move(bytes);
    return FileCheck::Accepted;
}

} // namespace attachments

AddAttachments::AddAttachments(QWidget *parent)
    : QWidget(parent)
{
    if (DataService *data = DataService::instance(); data && data->bill()) {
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
    rebuildRows();
}

QCoro::Task<> AddAttachments::addDocument()
{
    QPointer<AddAttachments> self(this);
    if (m_attachments.size() >= attachments::kMaxCount)
        co_return;
    // On the window rather than on this control, so the await ends even when the form
    // goes away while the picker is open.
    QPointer<QFileDialog> picker = new QFileDialog(window());
    picker->setObjectName(QStringLiteral("attachmentPicker"));
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    picker->open();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    QStringList chosen;
    if (picker) {
        chosen = picker->selectedFiles();
        picker->deleteLater();
    }
    if (!self || result != QDialog::Accepted || chosen.isEmpty())
        co_return;
    // Another add may have filled the list while this picker was open.
    if (m_attachments.size() >= attachments::kMaxCount)
        co_return;

    QByteArray content;
    switch (attachments::readPdf(chosen.first(), &content)) {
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
        throw std::runtime_error("the attachment cannot be read: " + chosen.first().toStdString());
    case attachments::FileCheck::Accepted:
        break;
    }
    m_attachments.append(QString::fromLatin1(content.toBase64()));
    rebuildRows();
    Q_EMIT changed(m_attachments);
}

void AddAttachments::removeAt(int index)
{
    if (index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    rebuildRows();
    Q_EMIT changed(m_attachments);
}

void AddAttachments::rebuildRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // Out of the tree at once (a search for rows finds only the new ones), deleted later
        // because the remove button that got us here is still in its signal.
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);
            w->deleteLater();
        }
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
        connect(remove, &QToolButton::clicked, this, [this, i] { removeAt(i); });
    }
    m_add->setEnabled(m_attachments.size() < attachments::kMaxCount);
}
