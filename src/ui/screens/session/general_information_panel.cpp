#include "ui/screens/session/general_information_panel.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/models/lpfr/status_codes.h"
#include "core/services/data_service.h"
#include "core/services/preference_keys.h"
#include "core/utils/builders.h"
#include "core/utils/receipt_numbers.h"
#include "core/utils/lpfr_utils.h"
#include "ui/utils/theme.h"
#include "core/utils/ws_utils.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString txt(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

QString joined(const QList<std::optional<QString>> &parts)
{
    QStringList texts;
    for (const auto &part : parts)
        texts.append(part.value_or(QString()));
    return texts.join(QStringLiteral(", "));
}

QString jsonText(const Json &map, const char *key)
{
    const Json *value = rec::find(map, key);
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    return rec::dumpText(*value);
}

} // namespace

GeneralInfo::GeneralInfo(std::optional<Json> settings, std::optional<InternalStatus> internalStatus,
                         std::optional<Json> device, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_internal(std::move(internalStatus))
    , m_device(std::move(device))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(WsUtils::instance(), &WsUtils::changed, this, &GeneralInfo::rebuild);
}

bool GeneralInfo::isVpfrEnabled(const std::optional<Json> &settings)
{
    if (const std::optional<bool> live = WsUtils::instance()->vpfrModeEnabled())
        return *live;
    return mw_settings::kVpfrEnabled.isOn(settings);
}

QString GeneralInfo::esirVersion(const Json &deviceData)
{
    const QStringList fields = jsonText(deviceData, "posId").split(QLatin1Char('/'));
    // A posId without "/" is a bad configuration, not a version.
    return fields.size() > 1 ? fields.at(1) : QStringLiteral("-");
}

QString GeneralInfo::certificateDate(const Json &settings, const char *key)
{
    const Json *value = rec::find(settings, key);
    if (!value || value->is_null())
        return {};
    const std::optional<Timestamp> parsed =
        value->is_string() ? Timestamp::parseIso(QString::fromStdString(value->get<std::string>()))
                           : std::nullopt;
    // Shown as unknown rather than as the start of the epoch.
    return parsed ? parsed->toLocal().dateTime().toString(QStringLiteral("dd.MM.yyyy"))
                  : QStringLiteral("-");
}

QString GeneralInfo::timestampDate(const std::optional<Timestamp> &value)
{
    return value ? value->toLocal().dateTime().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool GeneralInfo::pinNeeded() const
{
    if (m_internal && m_internal->lpfrState == QStringLiteral("PinRequired"))
        return true;
    const std::optional<Status> &status = DataService::instance()->lpfrStatus();
    return status && status->hasGeneralCode(status_codes::kPinRequired.toString());
}

void GeneralInfo::addTitle(const QString &text, bool progress)
{
    m_card = nullptr;
    m_lines.append(text);
    auto *title = new QLabel(text, this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    title->setContentsMargins(10, 10, 10, 10);
    m_column->addWidget(title);
    if (progress) {
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        m_column->addWidget(bar);
    }
}

QWidget *GeneralInfo::addCard()
{
    auto *card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    m_card = new QVBoxLayout(card);
    m_card->setContentsMargins(12, 12, 12, 12);
    m_card->setSpacing(2);
    m_column->addWidget(card);
    return card;
}

void GeneralInfo::addLine(const QString &text, bool error)
{
    m_lines.append(text);
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setStyleSheet(error ? QStringLiteral("color: %1;").arg(theme::errorColor().name())
                               : QStringLiteral("color: black;"));
    m_card->addWidget(label);
}

void GeneralInfo::addLine(const QString &key, const QString &value, bool wide)
{
    addLine(l10n::tr(key) + (wide ? QStringLiteral(":  ") : QStringLiteral(": ")) + value);
}

void GeneralInfo::rebuild()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lines.clear();
    DataService *ds = DataService::instance();
    WsUtils *ws = WsUtils::instance();
    const bool vpfr = isVpfrEnabled(m_settings);

    addTitle(vpfr ? txt("vpfr") : txt("lpfr"), !m_settings);
    auto addPinBlock = [this](const char *key) {
        addLine(QString());
        auto *button = new KitButton(txt(key));
        connect(button, &QPushButton::clicked, this, [] {
            if (Navigator *root = Navigator::root())
                root->pushNamed(QStringLiteral("cardPin"));
        });
        m_card->addWidget(button, 0, Qt::AlignHCenter);
        m_lines.append(txt(key));
        addLine(QString());
    };

    if (m_internal && m_settings && !vpfr) {
        const InternalStatus &s = *m_internal;
        addCard();
        addLine(QStringLiteral("lpfrVersion"), s.softwareVersion.value_or(QString()));
        addLine(QStringLiteral("lpfrRelease"),
                releaseNumber(s.branch) + QStringLiteral(" (")
                    + (s.versionCode ? QString::number(*s.versionCode) : QString()) + QLatin1Char(')'));
        addLine(QString());
        if (!s.serialNumber) {
            addLine(txt("secureElementNotAvailable"), true);
        } else {
            QString element = joined({s.serialNumber, s.businessName, s.shopName, s.address, s.city, s.tin})
                              + QStringLiteral(", ") + txt("validFrom").toLower() + QStringLiteral(": ")
                              + timestampDate(s.certificateNotValidBefore) + QLatin1Char(' ')
                              + txt("to").toLower() + QLatin1Char(' ')
                              + timestampDate(s.certificateNotValidAfter);
            if (s.appletVersion)
                element += QStringLiteral(", ") + txt("version").toLower() + QStringLiteral(": ")
                           + *s.appletVersion;
            addLine(QStringLiteral("secureElement"), element);
        }
        addLine(QString());
        if (s.serialNumber)
            addLine(QStringLiteral("secureElementOutgoingPackages"),
                    QString::number(ws->taxCoreQueueSize()), true);
        if (s.failedPackages)
            addLine(QStringLiteral("secureElementFailedPackages"),
                    QString::number(s.failedPackages->size()), true);
        if (s.serialNumber)
            addLine(QStringLiteral("secureElementAmountSum"), getDoubleInPriceFormat(ws->amountSum()), true);
        if (pinNeeded())
            addPinBlock("cardPinRequired");
    }

    if (m_settings && vpfr) {
        const Json &set = *m_settings;
        addCard();
        if (rec::find(set, "vpfrCertificateSerialNumber")) {
            const QString certificate =
                QStringList{jsonText(set, "vpfrCertificateSerialNumber"),
                            jsonText(set, "vpfrCertificateBusinessName"),
                            jsonText(set, "vpfrCertificateShopName"),
                            jsonText(set, "vpfrCertificateAddress"), jsonText(set, "vpfrCertificateCity")}
                    .join(QStringLiteral(", "))
                + QStringLiteral(", ") + txt("validFrom").toLower() + QStringLiteral(": ")
                + certificateDate(set, "vpfrCertificateValidFrom") + QLatin1Char(' ') + txt("to").toLower()
                + QLatin1Char(' ') + certificateDate(set, "vpfrCertificateValidTo");
            addLine(QStringLiteral("certificate"), certificate);
        } else {
            addLine(txt("certificateNotAvailable"), true);
        }
        if (pinNeeded())
            addPinBlock("pakRequired");
    }

    addTitle(txt("esir"));
    const Json &deviceData = ds->deviceData();
    if (rec::find(deviceData, "posId")) {
        addCard();
        addLine(QStringLiteral("esirVersion"), esirVersion(deviceData));
        const Json *branch = rec::find(deviceData, "branch");
        const std::optional<QString> branchText =
            branch && branch->is_string() ? std::optional<QString>(jsonText(deviceData, "branch"))
                                          : std::nullopt;
        addLine(QStringLiteral("esirRelease"), releaseNumber(branchText) + QStringLiteral(" (")
                                                   + QString::number(ds->versionCode()) + QLatin1Char(')'));
        if (rec::find(deviceData, "minAllowedVersion"))
            addLine(QStringLiteral("minAllowedVersion"), jsonText(deviceData, "minAllowedVersion"));
        if (rec::find(deviceData, "minRecommendedVersion"))
            addLine(QStringLiteral("minRecommendedVersion"), jsonText(deviceData, "minRecommendedVersion"));
        addLine(QStringLiteral("esirNr"), ds->esirNr().value_or(QString()));
        addLine(QString());
        addLine(QStringLiteral("syncQueueSize"), QString::number(ws->fisQueueSize()));
    }

    addTitle(txt("device"));
    addCard();
    if (ds->authData()) {
        addLine(QStringLiteral("deviceName"), ds->authData()->profile.deviceName.value_or(QString()));
        addLine(QStringLiteral("deviceModel"), ds->authData()->profile.deviceModel.value_or(QString()));
    }
    if (m_device) {
        addLine(QStringLiteral("serialNumber"), jsonText(*m_device, "serialNumber"));
        addLine(QStringLiteral("info"), jsonText(*m_device, "info"));
    }
    const QWidget *win = window();
    const QSize size = win ? win->size() : QSize();
    const qreal ratio = win ? win->devicePixelRatioF() : 1.0;
    addLine(QStringLiteral("screen"), QStringLiteral("%1x%2, DPR %3")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(int(std::trunc(ratio))));
    m_column->addStretch();
}
