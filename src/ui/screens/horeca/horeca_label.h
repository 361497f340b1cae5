// The current position's name and colour, small, beside the entry fields.
#pragma once

#include <QWidget>

class DataService;
class QLabel;

class HorecaLabel : public QWidget
{
    Q_OBJECT
public:
    explicit HorecaLabel(DataService &state, QWidget *parent = nullptr);
    QString text() const;
    QColor color() const;

private:
    void refresh();

    DataService &m_state;
    QLabel *m_icon;
    QLabel *m_name;
};
