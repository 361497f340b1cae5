/*
 * Runs the installed open-file dialog and loads the chosen file under a size limit. pickFile
 * awaits pickPath for the path and hands it to readFile; each step puts its outcome in the status
 * of a PickedFile. The chooser is shared state behind openFileChooser(), so setOpenFileChooser has
 * to run before the first pick, which otherwise answers Unavailable.
 */
#include "core/platform/file_picking.h"

#include <QFile>
#include <QFileInfo>

namespace {

files::OpenFileChooser &openFileChooser()
{
    static files::OpenFileChooser chooser;
    return chooser;
}

} // namespace

void files::setOpenFileChooser(OpenFileChooser chooser)
{
    openFileChooser() = std::move(chooser);
}

files::PickedFile files::readFile(const QString &path, qint64 maxBytes)
{
    PickedFile picked;
    picked.path = path;
    const QFileInfo info(path);
    // False for a folder and for a path that does not exist.
    if (!info.isFile()) {
        picked.status = PickStatus::Unreadable;
        return picked;
    }
    if (info.size() > maxBytes) {
        picked.status = PickStatus::TooLarge;
        return picked;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        picked.status = PickStatus::Unreadable;
        return picked;
    }
    // One byte more than allowed tells a file that grew since it was measured.
    QByteArray bytes = file.read(maxBytes + 1);
    // With maxBytes 10, reading 11 bytes means too large, while exactly 10 is accepted.
    if (bytes.size() > maxBytes) {
        picked.status = PickStatus::TooLarge;
        return picked;
    }
    picked.status = PickStatus::Picked;
    picked.bytes = std::move(bytes);
    return picked;
}

QCoro::Task<files::PickedFile> files::pickPath(QString title, QStringList nameFilters)
{
    // Copied: the installed chooser may be replaced while the dialog is open.
    const OpenFileChooser chooser = openFileChooser();
    PickedFile picked;
    if (!chooser) {
        picked.status = PickStatus::Unavailable;
        co_return picked;
    }
    const std::optional<QString> path = co_await chooser(std::move(title), std::move(nameFilters));
    // Without a path, picked keeps its default status, Cancelled.
    if (!path)
        co_return picked;
    picked.status = PickStatus::Picked;
    picked.path = *path;
    co_return picked;
}

QCoro::Task<files::PickedFile> files::pickFile(QString title, QStringList nameFilters, qint64 maxBytes)
{
    PickedFile picked = co_await pickPath(std::move(title), std::move(nameFilters));
    if (picked.status != PickStatus::Picked)
        co_return picked;
    // pickPath passes an empty path on as Picked; there is nothing to read from it, so here it
    // counts as cancelled.
    if (picked.path.isEmpty()) {
        picked.status = PickStatus::Cancelled;
        co_return picked;
    }
    co_return readFile(picked.path, maxBytes);
}
