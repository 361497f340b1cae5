/*
 * Builds a form from top to bottom, each call appending to the open section if there is one and
 * otherwise to the page's column. section() opens a section and endSection() closes it, and the
 * order of calls is the order on screen. field() only wraps an edit in a frame; the caller still
 * has to place that frame with add() or row(). actions() comes last, since it closes the section
 * and fills the remaining height.
 */
#include "ui/widgets/primitives/form_builder.h"

#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormBuilder::FormBuilder(QWidget *page, int margin, int spacing)
    : m_page(page), m_column(new QVBoxLayout(page)), m_spacing(spacing)
{
    m_column->setContentsMargins(margin, margin, margin, margin);
    m_column->setSpacing(spacing);
}

QVBoxLayout *FormBuilder::target() const
{
    return m_sectionColumn ? m_sectionColumn : m_column;
}

FieldFrame *FormBuilder::field(QLineEdit *edit, const QString &caption, const QString &icon,
                               const QString &hint)
{
    // The frame starts out as a child of the widget it will most likely be laid out in; adding it
    // to a layout elsewhere reparents it.
    QWidget *owner = m_section ? m_section : m_page;
    auto *frame = new FieldFrame(edit, owner);
    frame->setLabel(caption);
    if (!icon.isEmpty())
        frame->setPrefixIcon(icon);
    edit->setPlaceholderText(hint.isEmpty() ? caption : hint);
    // The edit is also the context object, so the connection ends with it and the captured pointer
    // cannot outlive it.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] { kit::focusNext(edit); });
    return frame;
}

void FormBuilder::add(QWidget *widget, int stretch)
{
    target()->addWidget(widget, stretch);
}

void FormBuilder::add(QBoxLayout *layout)
{
    target()->addLayout(layout);
}

void FormBuilder::addSpacing(int pixels)
{
    target()->addSpacing(pixels);
}

// The default index of -1 matches no widget, so none of them stretches and each is aligned to the
// bottom.
QBoxLayout *FormBuilder::row(std::initializer_list<QWidget *> widgets, int stretchIndex)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(m_spacing);
    int index = 0;
    for (QWidget *widget : widgets) {
        // A field's frame carries its caption above the edit: the others line up with the edit.
        line->addWidget(widget, index == stretchIndex ? 1 : 0,
                        index == stretchIndex ? Qt::Alignment() : Qt::AlignBottom);
        ++index;
    }
    // The line has no parent until now; adding it makes its widgets children of the target's
    // widget.
    target()->addLayout(line);
    return line;
}

QWidget *FormBuilder::section(const QString &objectName, const QString &title)
{
    // Sections do not nest: opening one closes the one before.
    endSection();
    m_section = new QWidget(m_page);
    m_section->setObjectName(objectName);
    m_sectionColumn = new QVBoxLayout(m_section);
    m_sectionColumn->setContentsMargins(0, 6, 0, 0);
    m_sectionColumn->setSpacing(m_spacing);
    auto *heading = new QLabel(title, m_section);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    heading->setFont(bold);
    m_sectionColumn->addWidget(heading);
    // Goes into the page's column directly, because target() already points inside the new
    // section.
    m_column->addWidget(m_section);
    return m_section;
}

void FormBuilder::endSection()
{
    // Only forgets the section; its widget stays on the page. Calling this with no section open
    // changes nothing.
    m_section = nullptr;
    m_sectionColumn = nullptr;
}

ActionButtons *FormBuilder::actions(std::function<void()> onConfirm, std::function<void()> onCancel,
                                    const QString &confirmName, const QString &cancelName)
{
    // Must come before the buttons, so that they belong to the page and not to the last section.
    endSection();
    m_column->addSpacing(6);
    ActionButtons::Options options;
    options.onConfirm = std::move(onConfirm);
    options.onCancel = std::move(onCancel);
    auto *buttons = new ActionButtons(std::move(options), m_page);
    buttons->confirmButton()->setObjectName(confirmName);
    buttons->cancelButton()->setObjectName(cancelName);
    m_column->addWidget(buttons);
    // Takes the height left over and keeps the parts above together at the top.
    m_column->addStretch();
    return buttons;
}
