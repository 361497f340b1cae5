/*
 * Delivers bytes to the user, either saved at a path chosen in a dialog or passed as a temporary
 * file to the installed share facility. saveDialog gets its path from chooseSavePath, and both
 * saveDialog and shareImage write through writeFile. The chooser and the facility sit in
 * function-local statics that the two setters replace. A missing chooser throws, while a missing
 * facility is an ordinary Unavailable result.
 */
#include "core/platform/share_utils.h"

#include "core/text/file_names.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

share::SaveFileChooser &saveFileChooser()
{
    static share::SaveFileChooser chooser;
    return chooser;
}

share::ShareFacility &shareFacility()
{
    static share::ShareFacility facility;
    return facility;
}

// QSaveFile collects the bytes in a temporary file and commit() puts it in place of the target, so
// a failed or short write leaves an existing file as it was.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileOutputError("cannot write " + path.toStdString() + ": "
                              + file.errorString().toStdString());
}

} // namespace

void share::setSaveFileChooser(SaveFileChooser chooser)
{
    saveFileChooser() = std::move(chooser);
}

void share::setShareFacility(ShareFacility facility)
{
    shareFacility() = std::move(facility);
}

QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName)
{
    // Copied: the installed chooser may be replaced while the dialog is open.
    const share::SaveFileChooser chooser = saveFileChooser();
    if (!chooser)
        throw FileOutputError("no save-file dialog on this platform");
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString name = safeFileName(suggestedName);
    std::optional<QString> path = co_await chooser(QString::fromLatin1(share::kSaveDialogTitle), downloads, name);
    // An empty path names no place to write, so callers get the same answer as for a cancelled
    // dialog.
    if (path && path->isEmpty())
        path.reset();
    co_return path;
}

QCoro::Task<bool> saveDialog(QByteArray bytes, QString suggestedName)
{
    const std::optional<QString> path = co_await chooseSavePath(std::move(suggestedName));
    if (!path)
        co_return false;
    writeFile(*path, bytes);
    co_return true;
}

QCoro::Task<ShareResultStatus> shareImage(QString fileName, QString base64, QString message)
{
    // Without this option Qt skips illegal characters, and damaged bytes would be shared as if
    // they were whole.
    const auto decoded = QByteArray::fromBase64Encoding(
        base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FileOutputError("the file's data is not Base64");
    const share::ShareFacility facility = shareFacility();
    if (!facility)
        co_return ShareResultStatus::Unavailable;

    // A folder of our own that only this user can read, gone with the file afterwards: the
    // document is not left lying in a shared place.
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        throw FileOutputError("no private temporary folder: " + folder->errorString().toStdString());
    const QString path = folder->filePath(safeFileName(fileName));
    writeFile(path, *decoded);

    ShareResultStatus status = ShareResultStatus::Unavailable;
    try {
        // The folder has to outlive this wait: destroying the QTemporaryDir deletes the file the
        // facility is working with.
        status = co_await facility(path, message);
    } catch (...) {
        folder.reset();
        throw;
    }
    folder.reset();
    co_return status;
}
