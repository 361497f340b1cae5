/*
 * Draws a fixed-size button with the current position's name and a grid icon, or the icon alone,
 * and opens the positions grid in a sheet when clicked. Nothing of the position is cached: a
 * change in the DataService only asks for a repaint, and painting reads the name again. The
 * service is held by reference and has to outlive the button.
 */
#include "ui/screens/horeca/horeca_button.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "core/rules/horeca_rules.h"
#include "ui/dialogs/owned_sheet.h"
#include "ui/screens/horeca/horeca_positions.h"
#include "ui/screens/tiles/tile_cards.h"
#include "ui/utils/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The grid icon: four squares.
void paintApps(QPainter &painter, const QRectF &square, const QColor &color)
{
    // At the icon size of 24 a cell is 8 wide and its block 6, leaving 1 free on each side and so
    // 2 between neighbouring blocks.
    const qreal cell = square.width() / 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(square.left() + column * cell + 1, square.top() + row * cell + 1, cell - 2, cell - 2));
}

} // namespace

HorecaButton::HorecaButton(DataService &state, int height, std::optional<int> width, bool showName, QWidget *parent)
    : QAbstractButton(parent), m_state(state), m_height(height), m_width(width), m_showName(showName)
{
    setObjectName(QStringLiteral("horecaButton"));
    setFixedSize(m_width.value_or(50), m_height);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &HorecaButton::open);
    connect(&m_state, &DataService::changed, this, [this] { update(); });
}

// No current position, a null name and an empty name all end in the same fallback text, so the
// result does not depend on which of them is missing.
QString HorecaButton::shownName() const
{
    const std::optional<Position> &position = m_state.currentPosition();
    if (position && position->name && !position->name->isEmpty())
        return *position->name;
    return l10n::tr(QStringLiteral("horecaUndefinedName"));
}

// Sized by the length of the text really shown, so the fallback name is fitted like a real one.
int HorecaButton::nameFontSize() const
{
    return horeca_rules::buttonFontSize(shownName().size());
}

QSize HorecaButton::sizeHint() const
{
    return QSize(m_width.value_or(50), m_height);
}

void HorecaButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    painter.fillPath(box, isDown() ? theme::primary().darker(115) : theme::primary());
    const QColor ink(Qt::white);
    const qreal icon = 24;
    if (!m_showName) {
        paintApps(painter, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), ink);
        return;
    }
    // The 56 are 8 before the text, 12 between text and icon, 24 for the icon and 12 after it. A
    // width of 160 leaves 104 for the name, which ends at 112, and the icon starts at 124.
    const int nameWidth = m_width.value_or(120) - 56;
    QFont font = this->font();
    font.setPixelSize(nameFontSize());
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF text(8, 0, nameWidth, height());
    // Elided to twice the line width because the text wraps: a long name gets roughly two lines
    // before the dots.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                     QFontMetricsF(font).elidedText(shownName(), Qt::ElideRight, nameWidth * 2));
    paintApps(painter, QRectF(width() - icon - 12, (height() - icon) / 2, icon, icon), ink);
}

void HorecaButton::open()
{
    auto *holder = new QWidget;
    const QWidget *top = window();
    // Nine tenths of the window's height, cut to whole pixels: 755 gives 679. Without a window 600
    // is assumed, which gives 540.
    holder->setFixedHeight(int((top ? top->height() : 600) * 0.9));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // True tells the grid that it sits in a sheet, so that choosing a position may close it.
    layout->addWidget(new HorecaPositions(m_state, true));
    MyModalOptions options;
    options.anchor = QStringLiteral("pozicija-računa");
    options.isScrollable = false;
    owned_sheet::open(this, holder, std::move(options), QStringLiteral("positions: sheet"));
}
