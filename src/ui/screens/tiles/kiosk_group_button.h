// A group of the kiosk layout: a button of the side panel, a sub-group chip, the back,
// home and add buttons. In edit mode a group button or chip takes dropped tiles and can be
// dragged itself.
#pragma once

#include "ui/screens/tiles/tile_cards.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class KioskGroupButton : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Panel, Chip, Square };

    KioskGroupButton(Style style, const QColor &color, tile_cards::CardIcon icon,
                     const QString &label, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    void setShowDragIndicator(bool show);
    // Drops of tiles are taken (articleOnly: only tiles that sell an article).
    void setAcceptsDrops(bool accepts, bool articleOnly);
    // A drag of the whole button carrying this payload.
    void setDragPayload(const QString &payload);
    void setMinimumEdge(int width, int height);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pressed(QPoint globalPos);
    void tapped();
    void longPressed();
    void dropped(QString payload);
    void dragStarted();
    void dragFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool takes(const class QMimeData *mime) const;

    Style m_style;
    QColor m_color;
    tile_cards::CardIcon m_icon;
    QString m_label;
    bool m_selected = false;
    bool m_dragIndicator = false;
    bool m_acceptsDrops = false;
    bool m_articleOnly = false;
    bool m_hover = false;
    bool m_dimmed = false;
    QString m_payload;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_longPressed = false;
    QTimer m_longPress;
    QSize m_minimum{48, 48};
};
