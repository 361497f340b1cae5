/*
 * Shows the current position's name with a small icon, both in the position's colour. refresh()
 * does all the work and runs once at construction, after the labels exist, and again on each
 * change the DataService reports.
 */
#include "ui/screens/horeca/horeca_label.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/rules/tile_rules.h"
#include "ui/screens/tiles/tile_cards.h"
#include "ui/utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

HorecaLabel::HorecaLabel(DataService &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("horecaLabel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("horecaLabelName"));
    m_icon = new QLabel;
    row->addWidget(m_name);
    row->addWidget(m_icon);
    connect(&m_state, &DataService::changed, this, &HorecaLabel::refresh);
    refresh();
}

// Returns what the last refresh() put into the label, while color() works from the service's
// present state.
QString HorecaLabel::text() const
{
    return m_name->text();
}

// A missing position and a position without colour both pass null to the parser, along with the
// theme's primary colour as the fallback.
QColor HorecaLabel::color() const
{
    const std::optional<Position> &position = m_state.currentPosition();
    return QColor::fromRgba(tile_rules::parseGroupColor(position ? position->color : std::nullopt,
                                                        theme::primary().rgba()));
}

void HorecaLabel::refresh()
{
    const std::optional<Position> &position = m_state.currentPosition();
    m_name->setText(position && position->name && !position->name->isEmpty()
                        ? *position->name
                        : l10n::tr(QStringLiteral("horecaUndefinedName")));
    const QColor ink = color();
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_name->setPalette(palette);
    QPixmap book(16, 16);
    book.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is still being painted on.
        QPainter painter(&book);
        tile_cards::paintIcon(painter, QRectF(0, 0, 16, 16), tile_cards::CardIcon::Article, ink);
    }
    m_icon->setPixmap(book);
}
