// The look shared by the kit's text fields: a rounded, outlined box (primary outline while
// focused) around a frameless line edit, with an optional leading icon, trailing icon
// buttons, a floating label above and an error line below. A tap anywhere in the box
// focuses the field.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class FieldFrame : public QWidget
{
    Q_OBJECT
public:
    // Takes the caller's field into the box (the caller keeps using it).
    explicit FieldFrame(QLineEdit *field, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void setLabel(const QString &label);
    QString label() const;
    void setPrefixIcon(const QString &iconName);
    // An icon button at the end of the box; it never takes the focus.
    QToolButton *addTrailingButton(const QString &iconName, std::function<void()> onTap);
    void setErrorText(const QString &error);
    QString errorText() const;
    // The outlined box, in this widget's coordinates.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QPointer<QLineEdit> m_field;
    QLabel *m_label;
    QLabel *m_prefix;
    QWidget *m_box;
    QHBoxLayout *m_row;
    QLabel *m_error;
    QString m_prefixIcon;
    QList<QPair<QToolButton *, QString>> m_trailing;
};

namespace kit {
// Moves the focus to the next field of the window in focus order, as Tab would.
void focusNext(QWidget *from);
} // namespace kit
