#include "ui/utils/pdf_print.h"

#include "ui/dialogs/modal_layer.h"

#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <qcoro/qcorosignal.h>

#include <memory>

QCoro::Task<bool> printPdfDocument(QWidget *context, QByteArray pdf)
{
    // Loading from a file is synchronous; a buffer would be read in the background.
    auto file = std::make_shared<QTemporaryFile>();
    if (!file->open() || file->write(pdf) != pdf.size() || !file->flush())
        co_return false;
    file->close();
    auto document = std::make_shared<QPdfDocument>();
    if (document->load(file->fileName()) != QPdfDocument::Error::None || document->pageCount() < 1)
        co_return false;

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QWidget *window = ModalLayer::windowFor(context);
    const QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The dialog belongs to the window, which outlives the wait.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return false;

    QPainter painter;
    if (!painter.begin(printer.get()))
        co_return false;
    const QRect area = painter.viewport();
    for (int page = 0; page < document->pageCount(); ++page) {
        if (page > 0)
            printer->newPage();
        const QSizeF points = document->pagePointSize(page);
        if (points.isEmpty())
            continue;
        const QSize size = points.scaled(area.size(), Qt::KeepAspectRatio).toSize();
        painter.drawImage(QPoint(0, 0), document->render(page, size));
    }
    painter.end();
    co_return true;
}
