// One key of the on-screen keypad: a digit (or any label) that it appends to a field, or an
// icon key that only reports the press. Callers also build corner keys with it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QTimer;

class KeyboardButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Options
    {
        bool circular = false;                 // an 80 x 80 round key
        QPointer<QLineEdit> controller;        // the field the key types into
        // With the field's new text when the key typed into the field; without otherwise.
        std::function<void(std::optional<QString>)> onPressed;
        std::function<void()> onLongPress;
        std::optional<int> maxLength;          // types nothing once the field is this long
        QString label;                         // shown and typed
        QString icon;                          // an icon key shows it and never types
        QString subLabel;                      // small text in the lower right corner
        qreal width = 0;                       // the size of a rectangular key
        qreal height = 0;
        std::optional<QColor> color;
    };

    explicit KeyboardButton(Options options, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    QString label() const { return m_options.label; }
    QString subLabel() const { return m_options.subLabel; }
    bool isIconKey() const { return !m_options.icon.isEmpty(); }
    // The pixel size of the label (and of the icon).
    int labelPixelSize() const;
    QColor background() const;

    // The press action: type the label or report the press.
    void press();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Options m_options;
    QTimer *m_longPressTimer = nullptr;
    bool m_longPressFired = false;
};
