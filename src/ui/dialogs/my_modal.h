// Opening a secondary page (a form, a preview, a list to pick from) without leaving the
// current screen: in the shell's secondary pane on a large window outside the sales menu,
// otherwise on a full-height sheet.
#pragma once

#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

struct MyModalOptions
{
    // The page's help anchor: the sheet then carries a help button.
    std::optional<QString> anchor;
    // A sheet even on a large window outside the sales menu.
    bool asModalOnLarge = false;
    std::optional<QColor> backgroundColor;
    bool fullPage = false;
    // false: the page scrolls by itself.
    bool isScrollable = true;
    // Runs once the sheet has closed, however it closed; never on the pane road.
    std::function<void()> onClose;
};

// Completes when the sheet has closed and onClose has run, or at once when the page went
// into the pane. Takes ownership of the page.
QCoro::Task<> myModal(QWidget *context, QWidget *page, MyModalOptions options = {});
