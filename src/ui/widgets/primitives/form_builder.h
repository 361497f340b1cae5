// Laying out a form by its parts instead of by hand: a column of fields in frames with their
// caption, hint and icon, rows of fields side by side, sections with a heading, and the
// confirm and cancel pair at the end. Enter in a field moves to the next one.
#pragma once

#include "ui/widgets/primitives/action_buttons.h"

#include <QString>

#include <functional>
#include <initializer_list>

class FieldFrame;
class QBoxLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;

class FormBuilder
{
public:
    // Lays out into page, which gets a column with these margins and spacing.
    explicit FormBuilder(QWidget *page, int margin = 16, int spacing = 10);

    QWidget *page() const { return m_page; }
    QVBoxLayout *column() const { return m_column; }

    // The field in a frame. caption and hint are texts (already translated); an empty hint
    // takes the caption.
    FieldFrame *field(QLineEdit *edit, const QString &caption, const QString &icon = {},
                      const QString &hint = {});
    // A frame made elsewhere, or any widget, at the end of the column (or the section).
    void add(QWidget *widget, int stretch = 0);
    void add(QBoxLayout *layout);
    void addSpacing(int pixels);
    // Widgets side by side; the one at stretchIndex takes the width that is left.
    QBoxLayout *row(std::initializer_list<QWidget *> widgets, int stretchIndex = -1);
    // A section of its own widget (objectName), headed by title; later parts go into it
    // until endSection().
    QWidget *section(const QString &objectName, const QString &title);
    void endSection();
    // The confirm and cancel pair, named as given; then the rest of the height stays empty.
    ActionButtons *actions(std::function<void()> onConfirm, std::function<void()> onCancel,
                           const QString &confirmName, const QString &cancelName);

private:
    QVBoxLayout *target() const;

    QWidget *m_page;
    QVBoxLayout *m_column;
    QWidget *m_section = nullptr;
    QVBoxLayout *m_sectionColumn = nullptr;
    int m_spacing;
};
