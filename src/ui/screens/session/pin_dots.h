// How many characters of a PIN were typed: one cell per position, a filled circle for each
// typed one, or the character itself when digits are shown.
#pragma once

#include <QWidget>

class PinDots : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCellWidth = 25;
    static constexpr int kCellHeight = 35;
    static constexpr int kCellSpacing = 2; // on each side

    explicit PinDots(QWidget *parent = nullptr);

    void setState(const QString &pin, bool showDigits, int count);
    QString pin() const { return m_pin; }
    bool showDigits() const { return m_showDigits; }
    int count() const { return m_count; }
    // Cells drawn filled (or with their character).
    int filledCells() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_pin;
    bool m_showDigits = false;
    int m_count = 4;
};
