// The current position's name and colour, small, beside the entry fields.
#pragma once

#include <QWidget>

class QLabel;

class HorecaLabel : public QWidget
{
    Q_OBJECT
public:
    explicit HorecaLabel(QWidget *parent = nullptr);
    QString text() const;
    QColor color() const;

private:
    void refresh();

    QLabel *m_icon;
    QLabel *m_name;
};
