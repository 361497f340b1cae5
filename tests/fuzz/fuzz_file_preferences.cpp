// The preferences store opening a file with the given bytes and reading every key, and the
// receipt request a stopped run may have left in it.
#include "fuzz_support.h"

#include "core/prefs/file_preferences.h"
#include "core/services/unconfirmed_issuing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString storePath()
{
    static QTemporaryDir dir;
    return QDir(dir.path()).filePath(QString::fromLatin1(FilePreferences::kFileName));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = storePath();
    // Unreadable content is moved aside: start from an empty folder each time.
    const QDir folder = QFileInfo(path).dir();
    for (const QString &name : folder.entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            __builtin_trap();
        file.write(fuzz::bytes(data, size));
    }
    try {
        auto store = FilePreferences::open(path);
        for (const QString &key : store->keys())
            (void)store->getString(key);
        (void)store->takeMovedAsideNotice();
        const UnconfirmedIssuing left(store.get());
        (void)left.isHeld();
    } catch (const std::exception &) {
    }
    return 0;
}
