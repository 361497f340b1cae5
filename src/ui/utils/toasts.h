// Toasts: short notices that float over the window and close by themselves (or by their
// cross). With a screen at hand they appear on its window; without one on the root
// navigator's window, and not at all while there is none.
#pragma once

#include <QColor>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QTimer;
class QToolButton;

enum class ToastType { Error, Success, Warning, Info };

struct ToastOptions
{
    QWidget *context = nullptr;        // a widget of the screen; none: the root window
    std::optional<int> duration;       // milliseconds; 3000 when none
    std::optional<ToastType> type;     // none looks like an error
};

inline constexpr int kToastDefaultMs = 3000;

// Shows the toast and returns at once. Never fails: a window that cannot be found is tried
// once more after the next frame, then the toast is dropped.
void showToast(const QString &message, ToastOptions options = {});

// The colour of a kind; no kind is red like an error.
QColor toastColor(std::optional<ToastType> type);

// The toasts of one window, shown one at a time in the order given.
class ToastMessenger : public QWidget
{
    Q_OBJECT
public:
    // The messenger of the window of that widget, made on first use; none without a window.
    static ToastMessenger *of(QWidget *widget);

    void enqueue(const QString &message, QColor color, int durationMs);
    QString currentText() const;
    QColor currentColor() const { return m_color; }
    int currentDuration() const { return m_durationMs; }
    int pending() const { return int(m_queue.size()); }
    // The cross: closes the toast shown now.
    void dismiss();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit ToastMessenger(QWidget *window);
    void next();
    void place();

    struct Entry
    {
        QString message;
        QColor color;
        int durationMs;
    };
    QQueue<Entry> m_queue;
    QLabel *m_label;
    QToolButton *m_close;
    QTimer *m_timer;
    QColor m_color;
    int m_durationMs = 0;
    bool m_showing = false;
};
