// The full-height sheet that myModal slides up: rounded top corners, a close handle (and a
// help button when the page has a help anchor), then the page, scrolled or as it is.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class CloseIndicator;
class HelpIcon;
class QScrollArea;

class ModalSheet : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<QString> anchor;
        std::optional<QColor> backgroundColor;
        bool isScrollable = true;
    };

    ModalSheet(QWidget *page, const Options &options, QWidget *parent = nullptr);

    // Its parts: "sheetCloseIndicator", "sheetHelp" with an anchor, "sheetScroll" when
    // scrollable.
    QWidget *page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_page;
    CloseIndicator *m_indicator;
    HelpIcon *m_help = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::optional<QColor> m_background;
    QPoint m_dragStart;
    bool m_dragging = false;
};
