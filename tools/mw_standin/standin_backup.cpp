// Backup and restore of the shop's data: to a file, which must lie in the stand-in's
// backup folder (any other path is refused with 400), or to the cloud, kept in memory and
// listed by device/backup/cloud. A support report is a cloud backup marked as such.
#include "mw_standin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace standin_json;

namespace {

// The parts of the state a backup carries.
constexpr const char *kBackedUp[] = {"settings", "users", "categories", "articles", "clients"};

// Maps a key of kBackedUp to the member of the state that holds it. Any other key gives nullptr,
// and snapshot() and restore() dereference the result unchecked, so a key added to kBackedUp needs
// its line here too.
Json *partOf(StandinState &state, std::string_view key)
{
    if (key == "settings") return &state.settings;
    if (key == "users") return &state.users;
    if (key == "categories") return &state.categories;
    if (key == "articles") return &state.articles;
    if (key == "clients") return &state.clients;
    return nullptr;
}

// Copies the parts into one JSON object with a marker and a time. restore() looks for the marker
// and "parts" and does not read createdAt.
QByteArray snapshot(StandinState &state)
{
    Json parts = Json::object();
    for (const char *key : kBackedUp)
        parts[key] = *partOf(state, key);
    Json out = Json::object();
    // restore() tests only that this key is there, not its value.
    out["standinBackup"] = 1;
    out["createdAt"] = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    out["parts"] = std::move(parts);
    return dumpBytes(out);
}

// Empty when the content was restored, else why not.
QString restore(StandinState &state, const QByteArray &content)
{
    const std::optional<Json> backup = parse(content);
    const Json *parts = backup ? valueAt(*backup, "parts") : nullptr;
    if (!backup || !valueAt(*backup, "standinBackup") || !parts || !parts->is_object())
        return QStringLiteral("The file is no backup of this middleware");
    // Every part is checked before the first one is assigned, so a refused backup leaves the state
    // as it was.
    for (const char *key : kBackedUp) {
        const Json *part = valueAt(*parts, key);
        // The type must equal that of the part now in the state, so an object cannot take the
        // place of a list that other code iterates.
        if (!part || part->type() != partOf(state, key)->type())
            return QStringLiteral("The backup lacks %1").arg(QLatin1String(key));
    }
    for (const char *key : kBackedUp)
        *partOf(state, key) = parts->at(key);
    // The articles have just been replaced as a whole, and the state has to be told, as after the
    // catalogue's fetch and delete.
    state.articlesChanged();
    return {};
}

// Gives the backup store, creating it on first use or when the state holds something other than an
// object. Reach the store through here, since the callers index its keys without checking.
Json &backups(StandinState &state)
{
    if (!state.backups.is_object())
        state.backups = Json{{"cloud", Json::array()}, {"next", 1}, {"supportReports", Json::array()}};
    return state.backups;
}

Json &cloudFiles(StandinState &state)
{
    return backups(state)["cloud"];
}

// Gives the first cloud backup of that name, or nullptr. The pointer leads into the array itself,
// so it must not be used after the array has grown.
Json *cloudFile(StandinState &state, const QString &name)
{
    for (Json &file : cloudFiles(state))
        if (textAt(file, "name") == name)
            return &file;
    return nullptr;
}

// The file a name gives inside the folder; nothing, with the reason, for a name that
// leaves it (another folder, "..", a link) or is no file name.
std::optional<QString> confinedPath(const QString &folder, const QString &name, QString *why)
{
    // The canonical path has its links resolved and is empty when the folder does not exist, which
    // the second check below refuses.
    const QString folderPath = QFileInfo(folder).canonicalFilePath();
    if (name.trimmed().isEmpty()) {
        *why = QStringLiteral("filename is required");
        return std::nullopt;
    }
    if (name.contains(QLatin1Char('\\')) || folderPath.isEmpty()) {
        *why = QStringLiteral("%1 is not in the backup folder").arg(name);
        return std::nullopt;
    }
    // cleanPath() resolves ".." in the text alone. With the folder /b, "x/../a.zip" becomes
    // /b/a.zip and passes, while "../a.zip" becomes /a.zip, whose parent is not /b.
    const QString candidate =
        QDir::cleanPath(QDir::isAbsolutePath(name) ? name : QDir(folderPath).filePath(name));
    const QFileInfo info(candidate);
    const QString fileName = info.fileName();
    // The parent must be the folder itself, so a file in a subfolder is refused as well. Comparing
    // canonical paths lets an absolute name through that reaches the folder by a link, but the
    // file itself may not be a link.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != folderPath || fileName.isEmpty()
        || fileName == u"." || fileName == u".." || info.isSymLink()) {
        *why = QStringLiteral("%1 is not in the backup folder").arg(name);
        return std::nullopt;
    }
    return QDir(folderPath).filePath(fileName);
}

} // namespace

// A folder that was set wins over the temporary one. Before addBackupRoutes() has run there is no
// temporary folder, and the result is empty unless one was set.
QString MwStandin::backupFolder() const
{
    return m_backupFolder.isEmpty() && m_backupTemp ? m_backupTemp->path() : m_backupFolder;
}

// Takes effect with the next request, because the handlers ask backupFolder() each time. An empty
// folder brings the temporary one back.
void MwStandin::setBackupFolder(const QString &folder)
{
    m_backupFolder = folder;
}

void MwStandin::addBackupRoutes()
{
    // QTemporaryDir deletes its folder when it is destroyed, so backups written there last no
    // longer than this object.
    m_backupTemp = std::make_unique<QTemporaryDir>();
    m_routes.add("POST", QStringLiteral("device/backup"), [this](const StandinRequest &request,
                                                                   const QStringList &) {
        const std::optional<Json> body = objectBody(request);
        if (!body)
            return StandinReply::error(400, QStringLiteral("The backup request is a JSON object"));
        const Json *cloud = valueAt(*body, "cloud");
        if (!cloud || !cloud->is_boolean())
            return StandinReply::error(400, QStringLiteral("The field cloud is required"));
        const Json *filename = valueAt(*body, "filename");
        if (filename && !filename->is_string())
            return StandinReply::error(400, QStringLiteral("filename must be a text or null"));
        const Json *overwrite = valueAt(*body, "overwrite");
        // Only a JSON true allows overwriting; a missing field, the text "true" or the number 1
        // does not.
        const bool mayOverwrite = overwrite && *overwrite == Json(true);
        const Json *support = valueAt(*body, "support");
        const QByteArray content = snapshot(m_state);

        // Handled before the cloud flag is looked at, so a support request takes this branch
        // whether cloud is true or false. The field must still be a boolean to get this far.
        if (support && *support == Json(true)) {
            const Json *problem = valueAt(*body, "problemDescription");
            if (problem && !problem->is_string())
                return StandinReply::error(400, QStringLiteral("problemDescription must be a text"));
            backups(m_state)["supportReports"].push_back(problem ? *problem : Json(nullptr));
            return StandinReply::json(Json{{"filename", "support-backup.zip"}});
        }
        if (cloud->get<bool>()) {
            // This reference outlives the update of "next" below, because that key already exists
            // and backups() leaves an object in place.
            Json &files = cloudFiles(m_state);
            QString name = filename ? textOf(*filename) : QString();
            if (name.isEmpty()) {
                // The counter keeps names apart that are made within the same second: the first
                // ends in -1.zip, the second in -2.zip. It advances only when a name is generated.
                const qint64 next = backups(m_state)["next"].get<qint64>();
                backups(m_state)["next"] = next + 1;
                name = QStringLiteral("backup-%1-%2.zip")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                           .arg(next);
            }
            Json *existing = cloudFile(m_state, name);
            if (existing && !mayOverwrite)
                return StandinReply::error(409, QStringLiteral("%1 exists").arg(name));
            Json file = Json::object();
            file["name"] = name.toStdString();
            file["size"] = qint64(content.size());
            file["createdAt"] = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
            file["content"] = content.toStdString();
            // Replacing in place keeps the backup's position in the list and its name unique,
            // which cloudFile() relies on when it returns the first match.
            if (existing)
                *existing = std::move(file);
            else
                files.push_back(std::move(file));
            return StandinReply::json(Json{{"filename", name.toStdString()}});
        }
        QString why;
        const std::optional<QString> path =
            confinedPath(backupFolder(), filename ? textOf(*filename) : QString(), &why);
        if (!path)
            return StandinReply::error(400, why);
        if (QFileInfo::exists(*path) && !mayOverwrite)
            return StandinReply::error(409, QStringLiteral("%1 exists").arg(*path));
        // QSaveFile writes to a temporary file and renames it on commit(), so a failed write
        // leaves an earlier backup of that name intact.
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
            return StandinReply::error(500, QStringLiteral("%1 cannot be written").arg(*path));
        // The full path is returned, and device/restore accepts it as a filename, since
        // confinedPath() takes absolute paths that lie in the folder.
        return StandinReply::json(Json{{"filename", path->toStdString()}});
    });

    m_routes.add("POST", QStringLiteral("device/restore"), [this](const StandinRequest &request,
                                                                    const QStringList &) {
        const std::optional<Json> body = objectBody(request);
        if (!body)
            return StandinReply::error(400, QStringLiteral("The restore request is a JSON object"));
        const Json *cloud = valueAt(*body, "cloud");
        const Json *filename = valueAt(*body, "filename");
        // Unlike a backup, a restore cannot make up a name, so filename is required here.
        if (!cloud || !cloud->is_boolean() || !filename || !filename->is_string())
            return StandinReply::error(400, QStringLiteral("cloud and filename are required"));
        const QString name = textOf(*filename);
        QByteArray content;
        if (cloud->get<bool>()) {
            const Json *file = cloudFile(m_state, name);
            if (!file)
                return StandinReply::error(404, QStringLiteral("No cloud backup %1").arg(name));
            content = QByteArray::fromStdString(file->at("content").get<std::string>());
        } else {
            QString why;
            const std::optional<QString> path = confinedPath(backupFolder(), name, &why);
            if (!path)
                return StandinReply::error(400, why);
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly))
                return StandinReply::error(404, QStringLiteral("No backup %1").arg(name));
            // Reading stops one byte past kMaxBytes, so a huge file is not loaded whole, yet one
            // over the limit still shows by its size.
            content = file.read(kMaxBytes + 1);
        }
        if (const QString problem = restore(m_state, content); !problem.isEmpty())
            return StandinReply::error(400, problem);
        return StandinReply::json(Json{{"restored", name.toStdString()}});
    });

    addStateRoute("GET", QStringLiteral("device/backup/cloud"),
                  [](StandinState &state, const StandinRequest &, const QStringList &) {
                      Json list = Json::array();
                      // The content is left out of the list; it is the whole snapshot, and
                      // device/restore finds it by name.
                      for (const Json &file : cloudFiles(state))
                          list.push_back(Json{{"name", file.at("name")},
                                              {"size", file.at("size")},
                                              {"createdAt", file.at("createdAt")}});
                      return StandinReply::json(list);
                  });
}
