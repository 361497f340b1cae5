// Heavy headers shared by most of the core; compiled once.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
