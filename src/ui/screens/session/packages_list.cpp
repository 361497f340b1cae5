/*
 * Builds a titled list of package cards and opens it through myModal. showPackages derives the
 * list's height from the window around its context and gives the dialog a new PackagesList; the
 * constructor moves the packages into a model whose rows a delegate paints as cards. The rows are
 * display only, since selection is switched off.
 */
#include "ui/screens/session/packages_list.h"

#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/models/package_list_model.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/card_item_delegate.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

PackagesList::PackagesList(const QString &title, QList<Json> packages, int listHeight, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("packagesList"));
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("packagesTitle"));
    heading->setFont(kit::font(this, 22, QFont::DemiBold));
    column->addWidget(heading);
    column->addSpacing(10);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("packagesView"));
    auto *model = new PackageListModel(std::move(packages), m_list);
    m_list->setModel(model);
    m_list->setItemDelegate(new CardItemDelegate(PackageListModel::SubtitleRole, m_list));
    // The view measures one row and reuses its size for the others, so the cards must all come out
    // equally tall.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    // Without a window showPackages passes 0 - 80 = -80, which the clamp turns into a height of 0.
    m_list->setFixedHeight(std::max(0, listHeight));
    kit::enableKineticScroll(m_list);
    column->addWidget(m_list);
    column->addStretch();
}

QCoro::Task<> showPackages(QWidget *context, QString title, QList<Json> packages)
{
    const QWidget *window = ModalLayer::windowFor(context);
    const int listHeight = (window ? window->height() : 0) - 80;
    co_await myModal(context, new PackagesList(title, std::move(packages), listHeight));
}
