// Closing a form opened through myModal: its sheet, or its page of the secondary pane.
#pragma once

class QWidget;

namespace secondary_page {

void close(QWidget *page);

} // namespace secondary_page
