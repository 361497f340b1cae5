// The nine colour choices of the tile forms as a row of circles; the picked one is marked.
#pragma once

#include <QList>
#include <QRgb>
#include <QWidget>

#include <optional>

class TileColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TileColorPicker(QWidget *parent = nullptr);

    // The theme's four colours, then blue, green, yellow, red and purple.
    static QList<QRgb> choices();

    // None marks the primary colour without picking it.
    void setPicked(std::optional<QRgb> color);
    std::optional<QRgb> picked() const { return m_picked; }
    QRect circleRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void colorPicked(QRgb color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<QRgb> m_choices;
    std::optional<QRgb> m_picked;
};
