/*
 * Finds optional libraries at run time and resolves functions in them by name. entry() asks
 * load(), which goes through places() in order on the first request for a file name and answers
 * later requests from the map, failures included.
 */
#include "ui/utils/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <map>
#include <memory>
#include <optional>

Q_LOGGING_CATEGORY(lcModules, "esir.modules")

namespace modules {
namespace {

std::optional<QStringList> &placesForTests()
{
    static std::optional<QStringList> given;
    return given;
}

// Kept for the process (null: the module could not be loaded): a QLibrary's destructor
// leaves its module loaded, and the handles stay where the leak checker sees them.
std::map<QString, std::unique_ptr<QLibrary>> &loadedModules()
{
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    return loaded;
}

QLibrary *load(const QString &fileName)
{
    const auto found = loadedModules().find(fileName);
    if (found != loadedModules().end())
        return found->second.get();
    // Creates the entry as null before any attempt, so if every place fails the null stays and the
    // search is not repeated.
    std::unique_ptr<QLibrary> &loaded = loadedModules()[fileName];
    for (const QString &place : places()) {
        auto library = std::make_unique<QLibrary>(QDir(place).filePath(fileName));
        if (library->load()) {
            loaded = std::move(library);
            return loaded.get();
        }
        // Only a debug line, since a later place may still have the module; the warning follows
        // when none has.
        qCDebug(lcModules).noquote() << "Module not loaded:" << library->errorString();
    }
    qCWarning(lcModules).noquote() << "Module" << fileName << "not found in" << places().join(u", ");
    return nullptr;
}

} // namespace

QStringList places()
{
    if (placesForTests())
        return *placesForTests();
    return {QCoreApplication::applicationDirPath(), QStringLiteral(ESIR_MODULE_DIR)};
}

void setPlacesForTests(QStringList places)
{
    // Has no effect on file names already requested, because load() answers those from its map.
    placesForTests() = std::move(places);
}

QFunctionPointer entry(const QString &fileName, const char *symbol)
{
    QLibrary *library = load(fileName);
    if (!library)
        return nullptr;
    // The library stays loaded even when the symbol is absent, and another symbol can still be
    // asked of it.
    const QFunctionPointer function = library->resolve(symbol);
    if (!function)
        qCWarning(lcModules).noquote() << "Module" << fileName << "has no" << symbol << ":" << library->errorString();
    return function;
}

} // namespace modules
