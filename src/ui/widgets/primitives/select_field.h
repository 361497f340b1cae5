// A form row that opens the selection dialog: a raised button ("add" while nothing is
// chosen, "edit" once something is) followed by the chosen key as plain text.
#pragma once

#include "ui/dialogs/select_dialog.h"

#include <QWidget>

class KitButton;
class QLabel;

class SelectField : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QList<SelectRow> items;
        std::function<void(int)> onSelect; // the index of the chosen item
        std::optional<QString> selected;
        QString title;
        QString addLabel;
        QString editLabel;
    };

    explicit SelectField(Options options, QWidget *parent = nullptr);

    // The caller keeps the choice; it shows it here.
    void setSelected(std::optional<QString> selected);
    std::optional<QString> selected() const { return m_options.selected; }
    void setItems(QList<SelectRow> items) { m_options.items = std::move(items); }

    // Its button is "selectFieldButton", the shown choice "selectFieldChoice".

private:
    void refresh();

    Options m_options;
    KitButton *m_button;
    QLabel *m_label;
};
