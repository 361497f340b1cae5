/*
 * Holds the preferences as one JSON object in memory, m_values, and mirrors it in a file. open()
 * creates the folder and loads the file, setting aside content that does not parse; from then on
 * reads are served from memory. setValue and remove build a changed copy, pass it to write() and
 * adopt it only when that succeeds. A failed write leaves its reason in m_lastWriteError and
 * reaches the write-failure handler at most once per store.
 */
#include "core/prefs/file_preferences.h"

#include "core/models/json_rules.h"
#include "core/platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// The stored form of a value, or null for a kind the store does not keep.
Json toStored(const QVariant &value)
{
    // Integers have to arrive as qint64: a QVariant made from a plain int has the type
    // QMetaType::Int, falls to the default and is refused.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The null makes setValue refuse a NaN or an infinity instead of writing it.
        return std::isfinite(d) ? Json(d) : Json(nullptr); // JSON has no infinities
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QString &text : value.toStringList())
            list.push_back(text.toStdString());
        return list;
    }
    default:
        return nullptr;
    }
}

// The value as the getters expect it. A kind the store does not write (someone edited the
// file) is kept and written back unchanged, but no getter gives it.
QVariant toVariant(const Json &stored)
{
    switch (stored.type()) {
    case Json::value_t::string:
        return QString::fromStdString(stored.get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return qint64(stored.get<std::int64_t>());
    // nlohmann's parser types non-negative integers as unsigned, so a 5 that toStored made signed
    // comes back through this case once the file is loaded again.
    case Json::value_t::number_unsigned: {
        const auto u = stored.get<std::uint64_t>();
        // Anything above 9223372036854775807 does not fit a qint64 and would turn negative in the
        // cast.
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return {};
    }
    case Json::value_t::number_float:
        return stored.get<double>();
    case Json::value_t::boolean:
        return stored.get<bool>();
    // One element that is no string spoils the whole array: ["a", 1] gives an invalid QVariant,
    // not a list with "a". An empty array is a valid empty list.
    case Json::value_t::array: {
        QStringList texts;
        for (const Json &element : stored) {
            if (!element.is_string())
                return {};
            texts.append(QString::fromStdString(element.get_ref<const std::string &>()));
        }
        return texts;
    }
    default:
        return {};
    }
}

} // namespace

QString FilePreferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/'
           + QLatin1String(kFileName);
}

FilePreferences::FilePreferences(QString filePath) : m_filePath(std::move(filePath)) {}

std::unique_ptr<FilePreferences> FilePreferences::open(const QString &filePath)
{
    std::unique_ptr<FilePreferences> store(
        new FilePreferences(filePath.isEmpty() ? defaultFilePath() : filePath));
    const QString folder = QFileInfo(store->m_filePath).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw PreferencesError("cannot create the preferences folder " + folder.toStdString());
    store->load();
    return store;
}

void FilePreferences::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return; // first start: defaults
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError("cannot read " + m_filePath.toStdString() + ": "
                               + file.errorString().toStdString());
    // One byte beyond the limit is enough to know the content is too large to read.
    const QByteArray content = file.read(qint64(rec::kMaxTextBytes) + 1);
    // A read error must not pass for bad content: the code below would move a possibly intact file
    // aside and start empty.
    if (file.error() != QFileDevice::NoError)
        throw PreferencesError("cannot read " + m_filePath.toStdString() + ": "
                               + file.errorString().toStdString());
    // Closed before moveAside() renames it, because Windows does not let a file opened this way be
    // renamed.
    file.close();

    try {
        m_values = rec::parseObject(content);
        return;
    } catch (const JsonReadError &) {
        // Unreadable content (too large, deep or wide included): keep it for inspection
        // and start from defaults.
    }
    moveAside();
    m_values = Json::object();
}

void FilePreferences::moveAside()
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_filePath + QStringLiteral(".unreadable-") + stamp;
    // The stamp is exact only to the second, so a name already taken gets -2, then -3 and so on.
    // QFile::rename does not overwrite an existing file and would fail instead.
    for (int n = 2; QFile::exists(target); ++n)
        target = m_filePath + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    QFile file(m_filePath);
    if (!file.rename(target))
        throw PreferencesError("cannot move the unreadable " + m_filePath.toStdString()
                               + " aside: " + file.errorString().toStdString());
    // Set only after the rename succeeded, so a notice stands for a completed move.
    m_movedAsideTo = target;
}

std::optional<QString> FilePreferences::takeMovedAsideNotice()
{
    return std::exchange(m_movedAsideTo, std::nullopt);
}

void FilePreferences::setWriteFailureHandler(WriteFailureHandler handler)
{
    m_writeFailureHandler = std::move(handler);
    // A failure kept from before the handler was set is told now. The flag is raised before the
    // call, so a handler that itself changes a preference and fails again is not entered a second
    // time.
    if (m_unreportedWriteFailure && m_writeFailureHandler && !m_writeFailureReported) {
        m_writeFailureReported = true;
        m_writeFailureHandler(*std::exchange(m_unreportedWriteFailure, std::nullopt));
    }
}

void FilePreferences::reportWriteFailure()
{
    if (m_writeFailureReported)
        return;
    if (!m_writeFailureHandler) {
        // The first reason is kept; later failures without a handler do not replace it.
        if (!m_unreportedWriteFailure)
            m_unreportedWriteFailure = m_lastWriteError;
        return;
    }
    m_writeFailureReported = true;
    m_writeFailureHandler(m_lastWriteError);
}

// Writes the given candidate and leaves m_values alone; the caller adopts the candidate on true.
// Until commit() succeeds, the previous file stays in place.
bool FilePreferences::write(const Json &values)
{
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastWriteError = file.errorString();
        reportWriteFailure();
        return false;
    }
    const QByteArray bytes = rec::dumpBytes(values);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Copied before cancelWriting(), which can put a message of its own into errorString().
        m_lastWriteError = file.errorString();
        file.cancelWriting();
        reportWriteFailure();
        return false;
    }
    m_lastWriteError.clear();
    return true;
}

bool FilePreferences::setValue(const QString &key, const QVariant &value)
{
    Json stored = toStored(value);
    // A refused kind sets the error text but does not go to the write-failure handler, since the
    // file was not involved.
    if (stored.is_null()) {
        m_lastWriteError = QStringLiteral("a value of this kind cannot be stored");
        return false;
    }
    const std::string k = key.toStdString();
    // Setting what is already stored writes nothing: start-up sets its defaults on every run
    // while the terms are not accepted, and each write waits for the disk.
    if (const auto it = m_values.find(k); it != m_values.end() && it->type() == stored.type() && *it == stored) {
        // The types are compared as well as the values because nlohmann finds 1 and 1.0 equal;
        // setting a real over an integer must still change the stored kind.
        m_lastWriteError.clear();
        return true;
    }
    // The store in memory only changes when the file did, so both always agree.
    Json next = m_values;
    next[k] = std::move(stored);
    if (!write(next))
        return false;
    m_values = std::move(next);
    return true;
}

bool FilePreferences::remove(const QString &key)
{
    const std::string k = key.toStdString();
    // An absent key is already the wanted result, so the disk is left alone.
    if (!m_values.contains(k))
        return true;
    Json next = m_values;
    next.erase(k);
    if (!write(next))
        return false;
    m_values = std::move(next);
    return true;
}

// The order is that of insertion, which ordered_json preserves, not the alphabet.
QStringList FilePreferences::keys() const
{
    QStringList out;
    out.reserve(qsizetype(m_values.size()));
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        out.append(QString::fromStdString(it.key()));
    return out;
}

std::optional<QVariant> FilePreferences::value(const QString &key) const
{
    const auto it = m_values.find(key.toStdString());
    if (it == m_values.end())
        return std::nullopt;
    // A stored kind without a getter, such as a nested object, gives an optional holding an
    // invalid QVariant. That differs from the nullopt of a missing key.
    return toVariant(*it);
}
