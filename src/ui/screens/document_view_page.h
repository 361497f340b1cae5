// What the PDF and the HTML viewer share: the title bar with the back button fitting where
// the page is shown, the attachments and actions menus, and the column with the sent-e-mails
// section above the document. The viewer carries out no action itself.
#pragma once

#include "ui/screens/document_view_options.h"

#include <QWidget>

class AppBar;
class QMenu;
class QToolButton;
class QVBoxLayout;

class DocumentViewPage : public QWidget
{
    Q_OBJECT
public:
    // The bar is "documentAppBar"; its menu buttons "attachmentsMenu" and "optionsMenu" each
    // carry their QMenu "menu".

protected:
    DocumentViewPage(DocumentViewOptions options, bool withAttachments, QWidget *parent);
    // Fills the rest of the height under the sent-e-mails section.
    void setDocumentWidget(QWidget *document);

    DocumentViewOptions m_options;

private:
    void onSelectedAttachment(int index);

    AppBar *m_appBar;
    QVBoxLayout *m_column;
    QToolButton *m_attachmentsButton = nullptr;
    QToolButton *m_optionsButton = nullptr;
};
