#include "ui/utils/file_dialogs.h"

#include "core/platform/file_picking.h"
#include "ui/dialogs/modal_layer.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace {

QCoro::Task<std::optional<QString>> chooseFile(QString title, QStringList nameFilters)
{
    QWidget *owner = QApplication::activeWindow();
    if (!owner)
        owner = ModalLayer::rootWindow();
    // On the window rather than on the asking control, so the await ends even when that
    // control goes away while the dialog is open.
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title);
    dialog->setObjectName(QStringLiteral("fileChooserDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QStringList chosen;
    if (dialog) {
        chosen = dialog->selectedFiles();
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace

void file_dialogs::install()
{
    files::setOpenFileChooser(&chooseFile);
}
