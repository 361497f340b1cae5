// The general information of the info screen: the fiscal processor with its security
// element and queues, the ESIR client and the device. Shows what the info screen hands it;
// queue sizes, the amount sum and the VPFR flag are read live from WsUtils. Its labels are
// built once and follow every change in place.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/lpfr/internal_status.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class KitButton;
class QLabel;
class QProgressBar;
class QVBoxLayout;

class GeneralInfo : public QWidget
{
    Q_OBJECT

public:
    GeneralInfo(std::optional<Json> settings, std::optional<InternalStatus> internalStatus,
                std::optional<Json> device, QWidget *parent = nullptr);

    // New data from the info screen; the same labels show it.
    void setData(std::optional<Json> settings, std::optional<InternalStatus> internalStatus,
                 std::optional<Json> device);
    // Shows the current data and live values again.
    void refresh();

    static bool isVpfrEnabled(const std::optional<Json> &settings);
    // The second "/"-field of posId; "-" when there is none.
    static QString esirVersion(const Json &deviceData);
    // A certificate date as "dd.MM.yyyy": empty when absent, "-" when it does not parse.
    static QString certificateDate(const Json &settings, const char *key);
    static QString timestampDate(const std::optional<Timestamp> &value);

private:
    // One line of a card: a label, with a search button for the package lines.
    struct Line
    {
        QWidget *row = nullptr;
        QLabel *label = nullptr;
    };

    void build();
    QLabel *addTitle();
    QVBoxLayout *addCard(QWidget **card);
    Line &addLine(QVBoxLayout *card, const QString &id, bool error = false);
    KitButton *addSearch(Line &line, const QString &objectName);
    KitButton *addPinButton(QVBoxLayout *card, const QString &prefix, const char *key);

    // Records a line as shown with this text (key ": " value, or the text alone).
    void showLine(const QString &id, const QString &text);
    void showLine(const QString &id, const QString &key, const QString &value, bool wide = false);
    void showTitle(QLabel *title, const QString &text);
    bool pinNeeded() const;

    std::optional<Json> m_settings;
    std::optional<InternalStatus> m_internal;
    std::optional<Json> m_device;
    QSet<QString> m_shown;

    QVBoxLayout *m_column = nullptr;
    QLabel *m_processorTitle = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_lpfrCard = nullptr;
    QWidget *m_vpfrCard = nullptr;
    QLabel *m_esirTitle = nullptr;
    QWidget *m_esirCard = nullptr;
    QLabel *m_deviceTitle = nullptr;
    QHash<QString, Line> m_rows;
    KitButton *m_lpfrPin = nullptr;
    KitButton *m_vpfrPin = nullptr;
    KitButton *m_outgoingSearch = nullptr;
    KitButton *m_failedSearch = nullptr;
};
