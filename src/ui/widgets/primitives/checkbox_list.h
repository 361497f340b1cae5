// A row (or column) of labelled checkboxes over the caller's own maps: a tap inverts the
// map's "isChecked" in place and hands the same maps back in a new list.
#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;

class CheckboxList : public QWidget
{
    Q_OBJECT
public:
    using Items = QList<std::shared_ptr<QVariantMap>>;

    // One box per item, in order, each named "checkboxListBox".
    CheckboxList(Items items, std::function<void(const Items &)> onChanged,
                 Qt::Orientation direction = Qt::Horizontal, QWidget *parent = nullptr);

private:
    void toggle(int index);
    void refresh();

    Items m_items;
    std::function<void(const Items &)> m_onChanged;
    QList<QCheckBox *> m_boxes;
};
