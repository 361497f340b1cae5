/*
 * Paints an article row from left to right: background, avatar with an optional quantity strip,
 * description, optional arrow. The article and its category and parent names come from the model's
 * roles, the picture from the shared image cache. A picture not yet cached is requested during
 * painting, and the row shows the avatar without it until a later repaint finds it.
 */
#include "ui/screens/sales/article_row_delegate.h"

#include "core/text/number_texts.h"
#include "ui/models/article_list_model.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/theme.h"
#include "ui/utils/tile_colors.h"
#include "ui/widgets/primitives/article_avatar.h"
#include "ui/widgets/primitives/article_description.h"

#include <QPainter>
#include <QPainterPath>

ArticleRowDelegate::ArticleRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize ArticleRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    Q_UNUSED(option);
    // A list view stretches its rows to its own width.
    return {100, kRowHeight};
}

void ArticleRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row without an Article stays blank. The return comes before save(), so the painter's saves
    // and restores stay balanced.
    const QVariant value = index.data(ArticleListModel::ArticleRole);
    if (!value.canConvert<Article>())
        return;
    const Article article = value.value<Article>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect row = option.rect.adjusted(4, 2, -4, -2);
    QColor background = theme::surface();
    if (option.state.testFlag(QStyle::State_Selected) || option.state.testFlag(QStyle::State_Sunken))
        background = background.darker(106);
    painter->setPen(QColor(0xe0, 0xe0, 0xe0));
    painter->setBrush(background);
    painter->drawRoundedRect(row, 8, 8);

    // A 71 px row leaves 67 px after the inset, so the avatar is 55 px square with 6 px above and
    // below.
    const int side = row.height() - 12;
    const QRectF square(row.left() + 8, row.top() + 6, side, side);
    std::optional<QImage> picture;
    if (article.imageLastModified) {
        // The key holds the modification time beside the uuid, so a newer picture is looked up
        // under a different key.
        const ArticleImageProvider key{article.uuid, *article.imageLastModified};
        ArticleImageCache *cache = ArticleImageCache::instance();
        picture = cache->image(key);
        if (!picture)
            cache->request(key);
    }
    const QColor color = QColor::fromRgba(articleColor(article));
    ArticleAvatar::paint(painter, square, article.name, color, true, picture ? &*picture : nullptr, option.font);

    if (m_showQuantity) {
        const QRectF strip(square.left(), square.bottom() - 16, square.width(), 16);
        QPainterPath clip;
        // The clip rounds the strip's lower corners along with the avatar's; the inner save and
        // restore end it before the description is drawn.
        clip.addRoundedRect(square, 5, 5);
        painter->save();
        painter->setClipPath(clip);
        QColor fill = color;
        // Over a picture the strip is half transparent, so the image still shows through.
        if (picture)
            fill.setAlphaF(0.5);
        painter->fillRect(strip, fill);
        QFont bold = option.font;
        bold.setBold(true);
        bold.setPixelSize(10);
        painter->setFont(bold);
        painter->setPen(Qt::white);
        const QString qty = getDoubleInQuantityFormat(article.qty.value_or(0));
        painter->drawText(strip, Qt::AlignCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(qty, Qt::ElideRight, int(strip.width())));
        painter->restore();
    }

    const int arrow = m_showArrow ? 36 : 0;
    // The width gives up 10 px on the left, 8 px on the right and 36 px for the arrow. In a row
    // 400 px wide from x 0 the square ends at 67, so the text starts at 77 and is 274 px wide, or
    // 310 without the arrow.
    const QRect content(int(square.right()) + 10, row.top() + 4, row.right() - int(square.right()) - 18 - arrow,
                        row.height() - 8);
    const QString path = index.data(ArticleListModel::CategoryPathRole).toString();
    const QString parent = index.data(ArticleListModel::ParentNameRole).toString();
    // The model's empty strings become nullopt, so a missing path or parent is passed on as absent
    // and not as empty text.
    const QList<ArticleDescription::Line> lines = ArticleDescription::lines(
        article, path.isEmpty() ? std::nullopt : std::optional<QString>(path),
        parent.isEmpty() ? std::nullopt : std::optional<QString>(parent));
    painter->setPen(theme::onSurface());
    ArticleDescription::paint(painter, content, lines, option.font);

    if (m_showArrow) {
        const QPointF c(row.right() - 20, row.center().y());
        painter->setPen(QPen(theme::primary(), 2));
        painter->drawLine(c + QPointF(-4, -7), c + QPointF(3, 0));
        painter->drawLine(c + QPointF(3, 0), c + QPointF(-4, 7));
    }
    painter->restore();
}
