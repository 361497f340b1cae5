// The unread count beside an e-document tab's label: white on a green circle, shown only
// while the count is above 0.
#pragma once

#include <QWidget>

class UnreadBadge : public QWidget
{
    Q_OBJECT
public:
    explicit UnreadBadge(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};
