// The list row shared by articles, variants, buyers and companies: a square picture at the
// left, the content, an arrow button and an optional extra button. A tap on the row shows
// a splash and acts 100 ms later; the arrow acts at once.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QTimer;
class QToolButton;

class CustomListItemTwo : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QWidget *thumbnail = nullptr; // forced square, as wide as the row is high
        QWidget *content = nullptr;
        std::function<void()> onTap;
        bool hideArrow = false;
        int height = 72;
        QAbstractButton *extraButton = nullptr;
    };

    explicit CustomListItemTwo(Options options, QWidget *parent = nullptr);

    // Its arrow, unless hidden, is "rowArrow"; the parts given in the options keep their names.

    // Where the parts go in a row of that size (views lay rows out with it).
    struct Geometry
    {
        QRect thumbnail;
        QRect content;
        QRect arrow; // empty when hidden
        QRect extra; // empty without one
    };
    static Geometry geometryFor(const QSize &size, bool hideArrow, int extraWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void splashAndTap(QPoint at);

    Options m_options;
    QToolButton *m_arrow = nullptr;
    QTimer *m_tapTimer;
    QPoint m_splashAt;
    qreal m_splash = 0; // 0 none, up to 1 while it spreads
    bool m_pressed = false;
};
