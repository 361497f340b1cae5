// The general information of the info screen: the fiscal processor with its security
// element and queues, the ESIR client and the device. Built from what the info screen
// hands it; queue sizes, the amount sum and the VPFR flag are read live from WsUtils.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/lpfr/internal_status.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

class GeneralInfo : public QWidget
{
    Q_OBJECT

public:
    GeneralInfo(std::optional<Json> settings, std::optional<InternalStatus> internalStatus,
                std::optional<Json> device, QWidget *parent = nullptr);

    // Every shown text, titles included, in order (blank lines are empty texts).
    QStringList lines() const { return m_lines; }

    static bool isVpfrEnabled(const std::optional<Json> &settings);
    // The second "/"-field of posId; "-" when there is none.
    static QString esirVersion(const Json &deviceData);
    // A certificate date as "dd.MM.yyyy": empty when absent, "-" when it does not parse.
    static QString certificateDate(const Json &settings, const char *key);
    static QString timestampDate(const std::optional<Timestamp> &value);

private:
    void rebuild();
    void addTitle(const QString &text, bool progress = false);
    void addLine(const QString &text, bool error = false);
    void addLine(const QString &key, const QString &value, bool wide = false);
    QWidget *addCard();
    bool pinNeeded() const;

    std::optional<Json> m_settings;
    std::optional<InternalStatus> m_internal;
    std::optional<Json> m_device;
    QStringList m_lines;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_card = nullptr;
};
