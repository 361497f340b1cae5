// The secondary pane of large windows: shows the current page of the navigation history,
// under a title bar with the back or close button unless the page fills the pane. Pages
// still in the history survive the pane (a shell rebuilt after a logout shows them again).
#pragma once

#include <QPointer>
#include <QWidget>

class AppBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class SecondaryPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxPageWidth = 500;

    explicit SecondaryPane(QWidget *parent = nullptr);
    ~SecondaryPane() override;

    // Shows what the history's current record holds.
    void sync();
    QWidget *shownPage() const { return m_shown; }
    bool showsTitleBar() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void park(QWidget *page);
    void centrePage();

    QStackedWidget *m_modes;     // framed page, full page
    QWidget *m_framed;
    AppBar *m_titleBar;
    QScrollArea *m_scroll;
    QWidget *m_centre;           // holds the framed page, centred
    QVBoxLayout *m_centreLayout;
    QWidget *m_full;             // holds a full page
    QVBoxLayout *m_fullLayout;
    QWidget *m_parking;          // hidden home of history pages not shown
    QPointer<QWidget> m_shown;
};
