// The kit's push button: a rounded, filled (raised) button in the primary colour with white
// icon and label, or a quiet one that only tints on press. Disabled buttons turn grey.
#pragma once

#include <QColor>
#include <QPushButton>

#include <optional>

class KitButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Kind { Filled, Outlined, Text };

    explicit KitButton(const QString &text = {}, QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    // The name of an icon of assets/images/kit drawn before the label; empty for none.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // A background other than the primary colour.
    void setFillColor(const QColor &color);
    void setLabelPixelSize(int px);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFace(QPainter &p, const QColor &fillColor, const QColor &foregroundColor, bool focused) const;
    QColor fill() const;
    QColor foreground() const;

    Kind m_kind = Kind::Filled;
    QString m_iconName;
    std::optional<QColor> m_fill;
    int m_labelPx = 16;
};
