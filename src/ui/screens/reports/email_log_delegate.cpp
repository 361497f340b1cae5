/*
 * Draws a row of the e-mail log as text lines of equal height stacked between two paddings, with
 * everything shown read from the model's roles. The size hint and the painting ask the same
 * question, whether the row has an error text, so the height reserved and the lines drawn agree.
 * Nothing is kept between calls.
 */
#include "ui/screens/reports/email_log_delegate.h"

#include "core/localization/localization.h"
#include "ui/models/email_log_model.h"

#include <QPainter>

namespace {

constexpr int kLine = 22;
constexpr int kPadding = 8;
const QColor kFailed(0xc6, 0x28, 0x28);
const QColor kSent(0x2e, 0x7d, 0x32);

bool hasErrorLine(const QModelIndex &index)
{
    return !index.data(EmailLogModel::ErrorRole).toString().isEmpty();
}

} // namespace

QSize EmailLogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {option.rect.width(), 2 * kPadding + kLine * (hasErrorLine(index) ? 4 : 3)};
}

void EmailLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter goes on to other rows, so font and pen must be put back by the restore at the
    // end.
    painter->save();
    const QRect area = option.rect.adjusted(12, kPadding, -12, -kPadding);
    // Line n starts n * 22 pixels below the padded top, so line(3) fits only into the taller row
    // of sizeHint.
    const auto line = [&area](int n) { return QRect(area.left(), area.top() + n * kLine, area.width(), kLine); };
    const QPalette &palette = option.palette;
    const bool failed = index.data(EmailLogModel::FailedRole).toBool();

    QFont font = option.font;
    font.setPixelSize(15);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(line(0), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->setPen(failed ? kFailed : kSent);
    painter->drawText(line(0), Qt::AlignRight | Qt::AlignVCenter,
                      l10n::tr(failed ? QStringLiteral("emailLogStatusFailed") : QStringLiteral("emailLogStatusSent")));

    font.setBold(false);
    font.setPixelSize(14);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(line(1), Qt::AlignLeft | Qt::AlignVCenter, index.data(EmailLogModel::RecipientRole).toString());
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(line(2), Qt::AlignLeft | Qt::AlignVCenter, index.data(EmailLogModel::TypeLabelRole).toString());
    painter->drawText(line(2), Qt::AlignRight | Qt::AlignVCenter, index.data(EmailLogModel::SentAtRole).toString());
    // Tests the text and not the failed flag, as sizeHint does: a failed entry without a reason
    // stays three lines high.
    if (hasErrorLine(index)) {
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(kFailed);
        painter->drawText(line(3), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data(EmailLogModel::ErrorRole).toString(),
                                                            Qt::ElideRight, area.width()));
    }
    // Uses the full rectangle instead of the padded area, so the divider runs from edge to edge.
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}
