/*
 * A button and a label share one flow row, and refresh() fills both from m_options.selected. A
 * click opens the selection dialog and hands it onSelect; the field does not store the choice
 * itself. The caller passes the new choice to setSelected(), which stores it and refreshes the
 * row.
 */
#include "ui/widgets/primitives/select_field.h"

#include "core/platform/async_utils.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/flow_layout.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>

SelectField::SelectField(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_button(new KitButton(QString(), this))
    , m_label(new QLabel(this))
{
    auto *row = new FlowLayout(this, 20, 8);
    row->setCentered(false);
    row->setContentsMargins(0, 8, 0, 8);
    // 20 across and 18 up and down around the label.
    m_button->setObjectName(QStringLiteral("selectFieldButton"));
    m_label->setObjectName(QStringLiteral("selectFieldChoice"));
    // With a text height of 19, for example, the button is at least 36 + 19 = 55 high. The label
    // gets the same minimum, so both line up.
    m_button->setMinimumHeight(18 * 2 + QFontMetrics(kit::font(this, 16)).height());
    row->addWidget(m_button);
    m_label->setFont(kit::font(this, 16));
    m_label->setMinimumHeight(m_button->minimumHeight());
    row->addWidget(m_label);

    connect(m_button, &QPushButton::clicked, this, [this] {
        // The options are read at the click, so later setItems() and setSelected() calls count for
        // the next opening.
        async::startDetached(showSelectRows(this, m_options.items, m_options.onSelect,
                                            m_options.selected, m_options.title),
                             QStringLiteral("showSelectDialog"));
    });
    refresh();
}

void SelectField::setSelected(std::optional<QString> selected)
{
    m_options.selected = std::move(selected);
    refresh();
}

void SelectField::refresh()
{
    // An empty string counts as nothing chosen, like an absent value.
    const bool none = !m_options.selected || m_options.selected->isEmpty();
    m_button->setText(none ? m_options.addLabel : m_options.editLabel);
    const QSize hint = m_button->sizeHint();
    // Measured after setText(), because the two captions can differ in width; never narrower than
    // 80.
    m_button->setFixedSize(std::max(hint.width(), 2 * 20 + 40), m_button->minimumHeight());
    m_label->setText(m_options.selected.value_or(QString()));
    updateGeometry();
}
