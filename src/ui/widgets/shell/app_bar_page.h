// A route's full page: an app bar with the back button and the page's actions over its body,
// and the scrolling column that keeps a form at most 600 wide in the middle.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace app_bar_page {

// The page takes the body and the actions.
QWidget *page(const QString &title, QWidget *body, QList<QWidget *> actions = {}, const QString &objectName = {});

// The body at the top of a scroll area, centred and at most maxWidth wide.
QWidget *scrolledCentred(QWidget *body, int maxWidth = 600);

} // namespace app_bar_page
