/*
 * Shows one checkbox per map and keeps the maps as the only source of truth. A click goes to
 * toggle(), which writes the map, then refresh() copies all maps back into the boxes, and only
 * then is the caller told. Boxes and items are matched by index, so both lists must keep their
 * order and length.
 */
#include "ui/widgets/primitives/checkbox_list.h"

#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/flow_layout.h"

#include <QCheckBox>
#include <QVBoxLayout>

CheckboxList::CheckboxList(Items items, std::function<void(const Items &)> onChanged,
                           Qt::Orientation direction, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLayout *wrap = nullptr;
    if (direction == Qt::Horizontal) {
        auto *flow = new FlowLayout(nullptr, 20, 0);
        flow->setCentered(false);
        wrap = flow;
    } else {
        auto *vertical = new QVBoxLayout;
        vertical->setSpacing(0);
        wrap = vertical;
    }
    // The inner layout was made without a parent; adding it here hands it to the widget's own
    // layout.
    column->addLayout(wrap);

    for (int i = 0; i < m_items.size(); ++i) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("checkboxListBox"));
        box->setMinimumHeight(kit::kMinTouch);
        box->setFont(kit::font(this, 15));
        // The box only shows the map; a tap goes through toggle().
        connect(box, &QCheckBox::clicked, this, [this, i] { toggle(i); });
        wrap->addWidget(box);
        if (auto *v = qobject_cast<QVBoxLayout *>(wrap))
            v->setAlignment(box, Qt::AlignLeft);
        m_boxes.append(box);
    }
    refresh();
}

// The index must be in range and its map non-null. A map without "isChecked" counts as unchecked,
// so the first tap stores true.
void CheckboxList::toggle(int index)
{
    QVariantMap &map = *m_items[index];
    const bool checked = map.value(QStringLiteral("isChecked")).toBool();
    map.insert(QStringLiteral("isChecked"), !checked);
    refresh();
    // The new list holds the same shared pointers, so the caller sees the changed maps, while
    // changes to the list itself do not reach m_items.
    if (m_onChanged)
        m_onChanged(Items(m_items));
}

void CheckboxList::refresh()
{
    for (int i = 0; i < m_boxes.size(); ++i) {
        const QVariantMap &map = *m_items[i];
        QCheckBox *box = m_boxes[i];
        box->setText(map.value(QStringLiteral("label")).toString());
        // setChecked() does not emit clicked(), so refreshing cannot lead back into toggle().
        box->setChecked(map.value(QStringLiteral("isChecked")).toBool());
    }
}
