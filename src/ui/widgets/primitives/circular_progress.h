// A round progress indicator in the primary colour: a spinning arc while the amount is
// unknown, a filled arc for a known share.
#pragma once

#include <QWidget>

#include <optional>

class QTimer;

class CircularProgress : public QWidget
{
    Q_OBJECT
public:
    explicit CircularProgress(int diameter = 44, QWidget *parent = nullptr);

    // Absent: spins without end; 0..1: that share.
    void setValue(std::optional<double> share);
    std::optional<double> value() const { return m_value; }
    bool isSpinning() const { return !m_value; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    std::optional<double> m_value;
    std::optional<QColor> m_color;
    QTimer *m_timer;
    int m_angle = 0;
};
