/*
 * Prints a PDF by drawing each page as an image on the printer chosen in the dialog. printPdf
 * opens the document, creates the printer, awaits the dialog and then calls printPages;
 * printPdfOrWarn turns its outcome into a toast. Document and printer live in the coroutine, so
 * both last through the await.
 */
#include "ui/utils/pdf_print.h"

#include "core/localization/localization.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/utils/pdf_pages.h"
#include "ui/utils/printer_device.h"

#include <QDialog>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace pdf_print {
namespace {

// Pages are rendered as images; this keeps them sharp without huge bitmaps.
constexpr int kPrintDpi = 300;

bool printPages(PdfPages &document, PrinterDevice &printer)
{
    QPainter painter;
    if (!painter.begin(printer.pages()))
        return false;
    for (int page = 0; page < document.pageCount(); ++page) {
        // begin() already provides the first sheet, so a new one is asked for only from the second
        // page on.
        if (page > 0 && !printer.pages()->newPage())
            return false;
        const QRect target = painter.viewport();
        const QSizeF points = document.pagePointSize(page);
        // A page without a size is skipped after its sheet was started, which leaves that sheet
        // blank and keeps the others in order.
        if (points.isEmpty())
            continue;
        // A page of 595 by 842 points at 300 dpi gives 2479 by 3508 pixels; in a viewport of 2400
        // by 3600 it becomes 2400 by 3396. Scaling also enlarges, so a small page grows until it
        // meets one edge. The image is centred across and starts at the top.
        QSize size = (points * printer.resolution() / 72.0).toSize();
        size.scale(target.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(page, size);
        painter.drawImage(QPoint(target.x() + (target.width() - size.width()) / 2, target.y()),
                          image);
    }
    return painter.end();
}

} // namespace

QCoro::Task<Outcome> printPdf(QWidget *context, QByteArray pdf)
{
    const std::unique_ptr<PdfPages> document = pdf_pages::open(pdf);
    if (!document)
        co_return Outcome::Unavailable;
    // Tested before the printer is created, so unreadable bytes never bring up a dialog.
    if (document->pageCount() == 0)
        co_return Outcome::Unreadable;

    const std::unique_ptr<PrinterDevice> printer = printer_device::create(kPrintDpi);
    if (!printer)
        co_return Outcome::Unavailable;
    // Without a parent the dialog outlives whatever screen asked for the print, so the
    // await below always ends.
    QDialog *dialog = printer->createDialog();
    dialog->setObjectName(QStringLiteral("pdfPrintDialog"));
    dialog->setWindowModality(Qt::ApplicationModal);
    if (QWidget *window = ModalLayer::windowFor(context))
        dialog->move(window->geometry().center() - dialog->rect().center());
    // Becomes null if the dialog is destroyed during the await, so deleteLater is only called on a
    // living one.
    const QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    if (result != QDialog::Accepted)
        co_return Outcome::Cancelled;
    co_return printPages(*document, *printer) ? Outcome::Printed : Outcome::Failed;
}

QCoro::Task<bool> printPdfOrWarn(QWidget *context, QByteArray pdf)
{
    const Outcome outcome = co_await printPdf(context, std::move(pdf));
    // Without a bridge no toast is shown, but the result is still returned.
    UiBridge *ui = UiBridge::instance();
    if (ui && (outcome == Outcome::Unreadable || outcome == Outcome::Failed))
        ui->toast(l10n::tr(QStringLiteral("printError")), UiBridge::ToastKind::Error);
    if (ui && outcome == Outcome::Unavailable)
        ui->toast(l10n::tr(QStringLiteral("printUnavailable")), UiBridge::ToastKind::Error);
    co_return outcome == Outcome::Printed;
}

} // namespace pdf_print
