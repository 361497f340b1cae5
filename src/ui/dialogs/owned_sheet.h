// A sheet that belongs to a page: it closes when the page goes (a resize across the width
// class builds the sales screens anew), so a form on it never reaches a page that is gone.
// The page still connects to the form with itself as the context.
#pragma once

#include "ui/dialogs/my_modal.h"

#include <QString>

class QWidget;

namespace owned_sheet {

// A page for a sheet holding the form; fillWindow: as high as the owner's window less a
// margin.
QWidget *page(QWidget *owner, QWidget *form, bool fillWindow);
// Opens the content on a sheet over the owner (myModal), closed when the owner is destroyed.
void open(QWidget *owner, QWidget *content, MyModalOptions options, const QString &what);
// Closes the sheet the widget stands in; nothing when it stands in none.
void close(QWidget *content);

} // namespace owned_sheet
