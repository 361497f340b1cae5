// Choosing a file and reading its bytes: the one way every screen asks the user for a file
// (a picture, a document to attach, a backup to restore, a certificate).
//
// The dialog needs the platform: the program installs a chooser at start-up, tests install
// scripted ones. Core code never opens a dialog itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace files {

// Opens the choose-a-file dialog (title, name filters such as "PDF (*.pdf)", none for every
// file) and gives the chosen path, or none when the user cancelled.
using OpenFileChooser =
    std::function<QCoro::Task<std::optional<QString>>(QString title, QStringList nameFilters)>;

void setOpenFileChooser(OpenFileChooser chooser);

enum class PickStatus {
    Picked,      // bytes hold the whole file
    Cancelled,   // nothing was chosen
    TooLarge,    // over the caller's limit; nothing was read
    Unreadable,  // not a file, or it could not be read
    Unavailable, // no chooser on this platform
};

struct PickedFile
{
    PickStatus status = PickStatus::Cancelled;
    QString path;
    QByteArray bytes;
};

// Reads the file when it is at most maxBytes long. The size is checked before anything is
// read, so a huge file is refused without being loaded.
PickedFile readFile(const QString &path, qint64 maxBytes);

// Asks for one file and gives its path without reading it, for a file another program
// reads (a backup the middleware restores). Picked with the path as chosen (it may be
// empty: the platform gave the file without a path), Cancelled or Unavailable.
QCoro::Task<PickedFile> pickPath(QString title, QStringList nameFilters);

// Asks for one file and reads it (see readFile).
QCoro::Task<PickedFile> pickFile(QString title, QStringList nameFilters, qint64 maxBytes);

} // namespace files
