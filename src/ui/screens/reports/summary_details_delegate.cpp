/*
 * Draws each row in one of two shapes, a heading or a card, chosen by the row's HeadingRole. The
 * size and the painting read that role separately, so a change to one shape has to be made in both
 * methods. The texts come from the model at paint time and nothing is kept between calls.
 */
#include "ui/screens/reports/summary_details_delegate.h"

#include "ui/models/summary_details_model.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeadingHeight = 48;
constexpr int kCardHeight = 64;

} // namespace

QSize SummaryDetailsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool heading = index.data(SummaryDetailsModel::HeadingRole).toBool();
    return {option.rect.width(), heading ? kHeadingHeight : kCardHeight};
}

void SummaryDetailsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &palette = option.palette;
    const QString title = index.data(Qt::DisplayRole).toString();
    if (index.data(SummaryDetailsModel::HeadingRole).toBool()) {
        QFont font = option.font;
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(palette.color(QPalette::WindowText));
        painter->drawText(option.rect.adjusted(8, 12, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter->restore();
        return;
    }
    // Insetting by 3 px above and below leaves a 58 px card in a 64 px row, so two neighbouring
    // cards stand 6 px apart.
    const QRect card = option.rect.adjusted(4, 3, -4, -3);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    painter->fillPath(path, palette.color(QPalette::Base));
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawPath(path);
    // For a row at y 0 this box starts at y 9 and is 46 px high; the title gets 23 px from y 9,
    // the subtitle 23 px from y 31.
    const QRect text = card.adjusted(12, 6, -12, -6);
    QFont font = option.font;
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Text));
    // The eliding measures with the painter's current font, so setFont has to come before this
    // call.
    painter->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    const QString subtitle = index.data(SummaryDetailsModel::SubtitleRole).toString();
    painter->drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, text.width()));
    painter->restore();
}
