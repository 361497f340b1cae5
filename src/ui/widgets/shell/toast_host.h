// Short notices at the bottom of a window, one at a time in the order given, each for its
// duration, coloured by its kind. They take no input; what lies below stays usable.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

class ToastHost : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Error, Success, Warning, Info };

    // The host of a window, made on first use.
    static ToastHost *of(QWidget *window);
    static QColor colorOf(Kind kind);

    void show(const QString &text, Kind kind, int durationMs);
    // The notice shown now; empty when none.
    QString currentText() const;
    int pending() const { return int(m_queue.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit ToastHost(QWidget *window);
    void next();
    void place();

    struct Toast
    {
        QString text;
        Kind kind;
        int durationMs;
    };
    QList<Toast> m_queue;
    QLabel *m_label;
    QTimer *m_timer;
    QColor m_color;
    bool m_showing = false;
};
