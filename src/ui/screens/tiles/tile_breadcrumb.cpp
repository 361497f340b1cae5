/*
 * Turns the list of open tile levels into a wrapping row of tool buttons: a folder button for the
 * top level, then one button per level. setPath stores a changed list in m_path and calls rebuild,
 * which drops the old buttons and makes new ones from it. A click only emits rootClicked or
 * levelClicked; the row itself stays as it is until setPath is called with another path.
 */
#include "ui/screens/tiles/tile_breadcrumb.h"

#include "core/rules/tile_rules.h"
#include "ui/screens/tiles/tile_cards.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/flow_layout.h"

#include <QPainter>
#include <QToolButton>

namespace {

// Compares just these four fields, so paths that differ elsewhere, in quantity for example, count
// as the same and setPath then keeps the older list.
bool samePath(const QList<Shortcut> &a, const QList<Shortcut> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id || a.at(i).articleUuid != b.at(i).articleUuid || a.at(i).name != b.at(i).name
            || a.at(i).color != b.at(i).color)
            return false;
    }
    return true;
}

} // namespace

TileBreadcrumb::TileBreadcrumb(bool interactive, QWidget *parent) : QWidget(parent), m_interactive(interactive)
{
    setObjectName(interactive ? QStringLiteral("tilesBreadcrumb") : QStringLiteral("tilesBreadcrumbPassive"));
    new FlowLayout(this, 4, 2);
    setContentsMargins(0, 0, 0, 0);
    // Mouse events pass through to whatever lies beneath.
    if (!interactive)
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TileBreadcrumb::setPath(const QList<Shortcut> &path)
{
    // m_built lets the first call through even for an empty path, which equals the initial m_path.
    if (m_built && samePath(path, m_path))
        return;
    m_path = path;
    m_built = true;
    rebuild();
}

void TileBreadcrumb::rebuild()
{
    QLayout *flow = layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        // Deleted later rather than at once, since rebuild may run inside the clicked signal of
        // one of these buttons.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_path.isEmpty())
        return;
    QFont linkFont = font();
    linkFont.setPixelSize(18);
    // Copied before the underline is set, so that plain items keep the same size without it.
    const QFont plainFont = linkFont;
    linkFont.setUnderline(true);
    const QColor accent = QColor::fromRgba(theme::kBlueAccent);
    const auto asLink = [&](QToolButton *button) {
        button->setFont(linkFont);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, accent);
        button->setPalette(palette);
    };

    auto *root = new QToolButton(this);
    root->setObjectName(QStringLiteral("breadcrumbRoot"));
    root->setAutoRaise(true);
    root->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QPixmap folder(32, 32);
    folder.fill(Qt::transparent);
    {
        QPainter painter(&folder);
        // The folder takes the colour of the deepest level; last() needs the non-empty path
        // checked above.
        const QColor colour = QColor::fromRgba(tile_rules::parseGroupColor(m_path.last().color, theme::primary().rgba()));
        tile_cards::paintIcon(painter, QRectF(0, 0, 32, 32), tile_cards::CardIcon::Folder, colour);
    }
    root->setIcon(QIcon(folder));
    root->setIconSize(QSize(32, 32));
    if (m_interactive) {
        root->setText(QStringLiteral(" . "));
        asLink(root);
        connect(root, &QToolButton::clicked, this, &TileBreadcrumb::rootClicked);
    } else {
        root->setEnabled(false);
    }
    flow->addWidget(root);
    for (qsizetype i = 0; i < m_path.size(); ++i) {
        const Shortcut &tile = m_path.at(i);
        const QString name = tile.name && !tile.name->isEmpty() ? *tile.name
                                                                : (tile.id ? QString::number(*tile.id) : QString());
        // The last level is the open one and never a link: with three levels, items 0 and 1 are
        // links and item 2 is plain.
        const bool link = m_interactive && i + 1 < m_path.size();
        auto *item = new QToolButton(this);
        item->setObjectName(QStringLiteral("breadcrumbItem%1").arg(i));
        item->setAutoRaise(true);
        item->setText(QStringLiteral("/ ") + name);
        item->setFont(plainFont);
        if (link) {
            asLink(item);
            connect(item, &QToolButton::clicked, this, [this, i] { emit levelClicked(int(i)); });
        }
        flow->addWidget(item);
    }
}
