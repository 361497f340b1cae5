// What a row of an e-document tab does: fetch the document (brought up to date on
// request), open its PDF with the menu its state allows, and run that menu: e-mail, print,
// save as PDF or XML, accept, reject, storno, confirm delivery and the stock import. Every
// step that resumes after a request checks that the list is still shown.
#pragma once

#include <QString>

class EDocumentList;

namespace e_document_actions {

// A tap on the row: the document, then its PDF in the viewer. A document without an id
// says so and opens nothing.
void openRow(EDocumentList *list, int row);
// The row's refresh button: the document brought up to date, then "refreshed".
void refreshRow(EDocumentList *list, const QString &id);

} // namespace e_document_actions
