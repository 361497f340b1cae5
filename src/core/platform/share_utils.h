// Handing a file to the user: the save-file dialog and the system's share facility.
//
// Both need the platform: the program installs a save-file chooser and, where the system
// has one, a share facility at start-up; tests install scripted ones. Core code never opens
// a dialog itself.
#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

// A folder or file that could not be written, a chooser that is not there.
class FileOutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ShareResultStatus { Success, Dismissed, Unavailable };

namespace share {

// Opens the save-file dialog (title, starting folder or "" for none, suggested name) and
// gives the chosen path, or none when the user cancelled.
using SaveFileChooser = std::function<QCoro::Task<std::optional<QString>>(
    QString title, QString folder, QString suggestedName)>;
// Shares one file with a message and gives the facility's result.
using ShareFacility =
    std::function<QCoro::Task<ShareResultStatus>(QString filePath, QString message)>;

void setSaveFileChooser(SaveFileChooser chooser);
void setShareFacility(ShareFacility facility);

// The dialog's title, the same in every language.
inline constexpr char kSaveDialogTitle[] = "Please select an output file:";

} // namespace share

// Asks where a file of the suggested name (made a safe base name) should go, starting in
// the Downloads folder, and writes nothing: for a file another program writes (a backup
// the middleware makes). None when cancelled. Throws FileOutputError when no chooser is
// installed.
QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName);

// Offers the bytes for saving under the suggested name (made a safe base name), starting
// in the Downloads folder; a chosen path is replaced by the bytes. Answers whether a file
// was written (false: cancelled). Throws FileOutputError when the file cannot be written
// or no chooser is installed.
QCoro::Task<bool> saveDialog(QByteArray bytes, QString suggestedName);

// Writes the Base64 data under the file name (made a safe base name) into a private
// temporary folder, shares it with the message, then deletes the file and the folder. Base64 that does not decode throws
// FileOutputError before anything is written; without a share facility the answer is
// Unavailable and nothing is written.
QCoro::Task<ShareResultStatus> shareImage(QString fileName, QString base64, QString message);
