/*
 * Shows the cloud backups as a scrolling card list and reports the one tapped. The constructor
 * builds the heading, description and view, and hands the files to the model. A tap emits picked
 * with the name the model gives for that card, so the restore itself is left to whoever listens.
 */
#include "ui/widgets/settings/cloud_backup_list.h"

#include "core/localization/localization.h"
#include "ui/models/cloud_backup_list_model.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/card_item_delegate.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

CloudBackupList::CloudBackupList(QList<CloudFileInfo> files, QWidget *parent)
    : QWidget(parent), m_model(new CloudBackupListModel(this)), m_view(new QListView(this))
{
    setObjectName(QStringLiteral("cloudBackupList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 10);
    column->addWidget(settings_rows::heading(l10n::tr(QStringLiteral("cloudBackupFilesListTitle")), this, 1.3));
    auto *description = new QLabel(l10n::tr(QStringLiteral("cloudBackupFilesListDesc")), this);
    description->setWordWrap(true);
    column->addSpacing(10);
    column->addWidget(description);
    column->addSpacing(10);
    m_model->setFiles(std::move(files));
    m_view->setObjectName(QStringLiteral("cloudBackupFiles"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CardItemDelegate(CloudBackupListModel::DetailsRole, m_view));
    m_view->setUniformItemSizes(true);
    m_view->setSpacing(5);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kit::enableKineticScroll(m_view);
    column->addWidget(m_view, 1);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The name is read through the model's role, so the signal carries a plain string and no
        // index that a later model change could invalidate.
        Q_EMIT picked(index.data(CloudBackupListModel::NameRole).toString());
    });
}

QSize CloudBackupList::sizeHint() const
{
    // Nine tenths of the screen's height, as the other list sheets.
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    // Multiplying before dividing keeps the integer result exact: 1000 available pixels give 900,
    // while 9 / 10 on its own would be 0. Without a screen the height is 600.
    const int height = screen ? screen->availableGeometry().height() * 9 / 10 : 600;
    return {QWidget::sizeHint().width(), height};
}
