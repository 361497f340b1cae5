/*
 * Provides the save dialog that share uses once install() has registered it. The task yields the
 * chosen path, or nothing when the user cancels or the dialog is destroyed.
 */
#include "ui/utils/save_file_chooser.h"

#include "core/platform/share_utils.h"
#include "ui/dialogs/modal_layer.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace save_file_chooser {

namespace {

QCoro::Task<std::optional<QString>> choose(QString title, QString folder, QString suggestedName)
{
    // Without a parent the dialog outlives whatever screen asked, so the await always ends.
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    QPointer<QFileDialog> guard(dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // An empty folder leaves the dialog at its own starting directory. The folder is set before
    // the name, so the suggestion applies within it.
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (QWidget *window = ModalLayer::rootWindow())
        dialog->move(window->geometry().center() - dialog->rect().center());
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    // The dialog may be gone after the await, so nothing may be read from it before this test.
    if (!guard)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace

void install()
{
    share::setSaveFileChooser(&choose);
}

} // namespace save_file_chooser
