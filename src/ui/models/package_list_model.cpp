/*
 * Lists queued JSON packages that are fixed at construction, so there is no setter and no reset.
 * data() passes each package to two static helpers that read single fields leniently: a package
 * that is no object, or lacks a field, still yields a row.
 */
#include "ui/models/package_list_model.h"

#include "core/localization/localization.h"
#include "core/models/timestamp.h"

PackageListModel::PackageListModel(QList<Json> packages, QObject *parent)
    : QAbstractListModel(parent)
    , m_packages(std::move(packages))
{
}

int PackageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_packages.size());
}

QVariant PackageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_packages.size())
        return {};
    const Json &package = m_packages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Rows count from 0 and headings from 1, so row 0 reads "1. ...".
        return heading(index.row() + 1, package);
    case SubtitleRole:
        return timeOfIssue(package);
    default:
        return {};
    }
}

namespace {

QString textOf(const Json &package, const char *key)
{
    // Fields are looked up in objects only; a missing or null one then gives empty text.
    const Json *value = package.is_object() ? rec::find(package, key) : nullptr;
    if (!value || value->is_null())
        return {};
    // A value that is not a string, such as a number, is shown as its dumped JSON text instead of
    // being left out.
    return value->is_string() ? QString::fromStdString(value->get<std::string>()) : rec::dumpText(*value);
}

} // namespace

QString PackageListModel::heading(int position, const Json &package)
{
    return QString::number(position) + QStringLiteral(". ") + l10n::tr(QStringLiteral("invoice"))
           + QLatin1Char(' ') + textOf(package, "objectName");
}

QString PackageListModel::timeOfIssue(const Json &package)
{
    const Json *value = package.is_object() ? rec::find(package, "lastModified") : nullptr;
    // Only a string is handed to the parser; anything else ends as "-" like an unreadable date.
    const std::optional<Timestamp> parsed =
        value && value->is_string() ? Timestamp::parseIso(QString::fromStdString(value->get<std::string>()))
                                    : std::nullopt;
    const QString when = parsed ? parsed->toLocal().dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                : QStringLiteral("-");
    return l10n::tr(QStringLiteral("timeOfIssue")) + QStringLiteral(": ") + when;
}
