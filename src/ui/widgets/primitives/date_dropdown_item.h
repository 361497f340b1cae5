// The date-range field of the searches and report forms: read-only, filled from presets
// ("today", "last 7 days", ...) or from the date-range picker; it holds one date
// "dd.MM.yyyy" or two joined by "-".
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FieldFrame;
class QLineEdit;
class QToolButton;

class DateDropdownItem : public QWidget
{
    Q_OBJECT
public:
    DateDropdownItem(QLineEdit *controller, std::function<void(const QString &)> onChanged,
                     QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    FieldFrame *frame() const { return m_frame; }
    QToolButton *arrowButton() const { return m_arrow; }
    QToolButton *clearButton() const { return m_clear; }

    // Opens the preset menu under the field.
    void openMenu();
    // Writes the preset's text and tells onChanged; "select" asks the date-range picker.
    void choosePreset(const QString &key);
    // An empty field is refused with "Please enter a value" (the same in every language).
    bool validate();

private:
    QPointer<QLineEdit> m_field;
    std::function<void(const QString &)> m_onChanged;
    FieldFrame *m_frame;
    QToolButton *m_arrow;
    QToolButton *m_clear;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
