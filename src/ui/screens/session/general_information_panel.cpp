/*
 * Shows what is known about the fiscal processor, the installation and the device as titled cards
 * of text lines. build() creates each possible line once and files it in m_rows under its id;
 * refresh() then fills the lines that apply, notes them in m_shown and hides the others at the
 * end. It combines the data handed in by the constructor or setData with live values from
 * DataService and WsUtils, and runs again whenever WsUtils reports a change. A new line therefore
 * needs an entry in build() and a showLine call in refresh() with the same id.
 */
#include "ui/screens/session/general_information_panel.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/models/lpfr/status_codes.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/text/number_texts.h"
#include "core/text/receipt_numbers.h"
#include "core/middleware/lpfr_utils.h"
#include "ui/utils/theme.h"
#include "core/middleware/ws_utils.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/screens/session/packages_list.h"
#include "core/platform/async_utils.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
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

// Keeps a place for each part, known or not, so the order stays the same: "A", nothing and "B"
// give "A, , B".
QString joined(const QList<std::optional<QString>> &parts)
{
    QStringList texts;
    for (const auto &part : parts)
        texts.append(part.value_or(QString()));
    return texts.join(QStringLiteral(", "));
}

// "34 (3400)": the parts that are known; empty when neither is, so the line is left out.
QString releaseText(const std::optional<QString> &branch, std::optional<qint64> versionCode)
{
    QString text = releaseNumber(branch);
    if (versionCode)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + QString::number(*versionCode) + u')';
    return text;
}

// ", важи од: 15.01.2025 до 15.01.2030"; an unknown end as "—"; empty when neither is known.
QString validityText(const QString &from, const QString &to)
{
    // Callers append the result to a list of parts, hence the leading comma; with no dates at all
    // even that is left out.
    if (from.isEmpty() && to.isEmpty())
        return {};
    const QString dash = QStringLiteral("\u2014");
    return QStringLiteral(", ") + txt("validFrom").toLower() + QStringLiteral(": ") + (from.isEmpty() ? dash : from)
           + u' ' + txt("to").toLower() + u' ' + (to.isEmpty() ? dash : to);
}

// A missing key and a JSON null both give an empty text. A string comes out without quotes, and
// other values, such as a number, go through rec::dumpText.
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

// The lines must exist before refresh() writes into them, so build() comes first. The connection
// has this as its receiver, so Qt drops it when the panel is destroyed.
GeneralInfo::GeneralInfo(std::optional<Json> settings, std::optional<InternalStatus> internalStatus,
                         std::optional<Json> device, QWidget *parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_internal(std::move(internalStatus))
    , m_device(std::move(device))
{
    setObjectName(QStringLiteral("generalInfo"));
    build();
    refresh();
    connect(WsUtils::instance(), &WsUtils::changed, this, &GeneralInfo::refresh);
}

// Replaces all three sets together; an empty one wipes the earlier data. Without settings, for
// instance, both processor cards vanish and the progress bar returns.
void GeneralInfo::setData(std::optional<Json> settings, std::optional<InternalStatus> internalStatus,
                          std::optional<Json> device)
{
    m_settings = std::move(settings);
    m_internal = std::move(internalStatus);
    m_device = std::move(device);
    refresh();
}

// A live answer wins even when it is false; the stored setting counts only while there is none.
bool GeneralInfo::isVpfrEnabled(const std::optional<Json> &settings)
{
    if (const std::optional<bool> live = WsUtils::instance()->vpfrModeEnabled())
        return *live;
    return mw_settings::kVpfrEnabled.isOn(settings);
}

// Takes the second part of posId: "100/34.1/7" gives "34.1". A missing posId splits into one empty
// part and so gives "-".
QString GeneralInfo::esirVersion(const Json &deviceData)
{
    const QStringList fields = jsonText(deviceData, "posId").split(QLatin1Char('/'));
    // A posId without "/" is a bad configuration, not a version.
    return fields.size() > 1 ? fields.at(1) : QStringLiteral("-");
}

// Has three outcomes: empty for a missing or null value, "-" for one that is not a readable date,
// else the local day. At UTC+1, "2025-01-14T23:30:00Z" becomes "15.01.2025". validityText takes
// "-" as a known text and prints it as it stands, but turns an empty one into a dash or leaves the
// whole part out.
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

// Either source is enough: the internal status given by the caller or the general codes in the
// current status of DataService. It serves both processor cards.
bool GeneralInfo::pinNeeded() const
{
    if (m_internal && m_internal->lpfrState == QStringLiteral("PinRequired"))
        return true;
    const std::optional<Status> &status = DataService::instance()->lpfrStatus();
    return status && status->hasGeneralCode(status_codes::kPinRequired.toString());
}

// Appends to m_column, so the order of the addTitle and addCard calls in build() is the order on
// screen.
QLabel *GeneralInfo::addTitle()
{
    auto *title = new QLabel(this);
    QFont font = title->font();
    font = theme::scaledFont(font, 1.4);
    font.setBold(true);
    title->setFont(font);
    title->setContentsMargins(10, 10, 10, 10);
    m_column->addWidget(title);
    return title;
}

// Returns the layout for adding lines and hands the frame out through card, since hiding the frame
// hides all of its contents in one step.
QVBoxLayout *GeneralInfo::addCard(QWidget **card)
{
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);
    m_column->addWidget(frame);
    *card = frame;
    return layout;
}

// Files the row under id, which must be unique: a second row with the same id would take over the
// entry, and refresh() could no longer hide the first. The row starts without a parent and gets
// the card's frame as its owner from addWidget.
GeneralInfo::Line &GeneralInfo::addLine(QVBoxLayout *card, const QString &id, bool error)
{
    Line line;
    line.row = new QWidget;
    auto *row = new QHBoxLayout(line.row);
    row->setContentsMargins(0, 0, 0, 0);
    line.label = new QLabel(line.row);
    line.label->setObjectName(id);
    line.label->setWordWrap(true);
    line.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = line.label->font();
    font.setPixelSize(16);
    line.label->setFont(font);
    QPalette ink = line.label->palette();
    ink.setColor(QPalette::WindowText, error ? theme::errorColor() : QColor(Qt::black));
    line.label->setPalette(ink);
    row->addWidget(line.label, 1);
    card->addWidget(line.row);
    return m_rows[id] = line;
}

// Puts the button in the line's own row, so it disappears with the line; refresh() can also hide
// it alone when there is nothing to list.
KitButton *GeneralInfo::addSearch(Line &line, const QString &objectName)
{
    auto *search = new KitButton(QString(), line.row);
    search->setObjectName(objectName);
    search->setKind(KitButton::Kind::Text);
    search->setIconName(QStringLiteral("search"));
    search->setToolTip(txt("search"));
    static_cast<QHBoxLayout *>(line.row->layout())->addWidget(search, 0, Qt::AlignVCenter);
    return search;
}

// Builds three names from the prefix: "lpfr" gives lpfrPinBefore and lpfrPinAfter, empty lines
// used as spacing, and lpfrPinButton. The button is not in m_rows, so refresh() must show or hide
// it separately.
KitButton *GeneralInfo::addPinButton(QVBoxLayout *card, const QString &prefix, const char *key)
{
    addLine(card, prefix + QStringLiteral("PinBefore"));
    auto *button = new KitButton(txt(key));
    button->setObjectName(prefix + QStringLiteral("PinButton"));
    connect(button, &QPushButton::clicked, this, [] {
        if (Navigator *root = Navigator::root())
            root->pushNamed(QStringLiteral("cardPin"));
    });
    card->addWidget(button, 0, Qt::AlignHCenter);
    addLine(card, prefix + QStringLiteral("PinAfter"));
    return button;
}

void GeneralInfo::build()
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);

    m_processorTitle = addTitle();
    m_processorTitle->setObjectName(QStringLiteral("processorTitle"));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_column->addWidget(m_progress);

    QVBoxLayout *lpfr = addCard(&m_lpfrCard);
    for (const char *id : {"lpfrVersion", "lpfrRelease", "lpfrBlank1"})
        addLine(lpfr, QLatin1String(id));
    addLine(lpfr, QStringLiteral("secureElementNotAvailable"), true);
    for (const char *id : {"secureElement", "lpfrBlank2"})
        addLine(lpfr, QLatin1String(id));
    m_outgoingSearch = addSearch(addLine(lpfr, QStringLiteral("secureElementOutgoingPackages")),
                                 QStringLiteral("outgoingPackagesSearch"));
    m_failedSearch = addSearch(addLine(lpfr, QStringLiteral("secureElementFailedPackages")),
                               QStringLiteral("failedPackagesSearch"));
    addLine(lpfr, QStringLiteral("secureElementAmountSum"));
    m_lpfrPin = addPinButton(lpfr, QStringLiteral("lpfr"), "cardPinRequired");
    connect(m_outgoingSearch, &QPushButton::clicked, this, [this] {
        // Looks at m_internal at the time of the click, because setData may have replaced it since
        // the button was shown.
        if (m_internal && m_internal->outgoingPackages)
            async::startDetached(showPackages(this, txt("secureElementOutgoingPackagesList"),
                                              *m_internal->outgoingPackages),
                                 QStringLiteral("info: outgoing packages"));
    });
    connect(m_failedSearch, &QPushButton::clicked, this, [this] {
        if (m_internal && m_internal->failedPackages)
            async::startDetached(showPackages(this, txt("secureElementFailedPackagesList"),
                                              *m_internal->failedPackages),
                                 QStringLiteral("info: failed packages"));
    });

    QVBoxLayout *vpfr = addCard(&m_vpfrCard);
    addLine(vpfr, QStringLiteral("certificate"));
    addLine(vpfr, QStringLiteral("certificateNotAvailable"), true);
    m_vpfrPin = addPinButton(vpfr, QStringLiteral("vpfr"), "pakRequired");

    m_esirTitle = addTitle();
    QVBoxLayout *esir = addCard(&m_esirCard);
    for (const char *id : {"esirVersion", "esirRelease", "minAllowedVersion", "minRecommendedVersion", "esirNr",
                           "esirBlank", "syncQueueSize"})
        addLine(esir, QLatin1String(id));

    m_deviceTitle = addTitle();
    QWidget *deviceCard = nullptr;
    QVBoxLayout *device = addCard(&deviceCard);
    for (const char *id : {"deviceName", "deviceModel", "serialNumber", "info", "screen"})
        addLine(device, QLatin1String(id));
    m_column->addStretch();
}

void GeneralInfo::showTitle(QLabel *title, const QString &text)
{
    title->setText(text);
}

// The id must be one that build() has added: an unknown one would yield an entry without a label.
// Entering it in m_shown is what keeps the row visible, even with an empty text, which is how the
// blank lines are made.
void GeneralInfo::showLine(const QString &id, const QString &text)
{
    const Line &line = m_rows[id];
    if (line.label->text() != text)
        line.label->setText(text);
    m_shown.insert(id);
}

void GeneralInfo::showLine(const QString &id, const QString &key, const QString &value, bool wide)
{
    showLine(id, l10n::tr(key) + (wide ? QStringLiteral(":  ") : QStringLiteral(": ")) + value);
}

void GeneralInfo::refresh()
{
    // Starting from an empty set makes each run independent of the last one: a line that no longer
    // applies is not entered again and is hidden by the loop at the end.
    m_shown.clear();
    DataService *ds = DataService::instance();
    WsUtils *ws = WsUtils::instance();
    const bool vpfr = isVpfrEnabled(m_settings);

    showTitle(m_processorTitle, vpfr ? txt("vpfr") : txt("lpfr"));
    m_progress->setVisible(!m_settings);

    // The two processor cards exclude each other through vpfr. This one needs the internal status
    // as well as the settings, so with settings alone in this mode neither card is visible.
    const bool lpfrCard = m_internal && m_settings && !vpfr;
    bool outgoingSearch = false;
    bool failedSearch = false;
    bool lpfrPin = false;
    if (lpfrCard) {
        const InternalStatus &s = *m_internal;
        showLine(QStringLiteral("lpfrVersion"), QStringLiteral("lpfrVersion"), s.softwareVersion.value_or(QString()));
        if (const QString release = releaseText(s.branch, s.versionCode); !release.isEmpty())
            showLine(QStringLiteral("lpfrRelease"), QStringLiteral("lpfrRelease"), release);
        showLine(QStringLiteral("lpfrBlank1"), QString());
        // Without a serial number the error line replaces the element's description, and the
        // outgoing and sum lines are left out too. The failed packages depend only on their own
        // list.
        if (!s.serialNumber) {
            showLine(QStringLiteral("secureElementNotAvailable"), txt("secureElementNotAvailable"));
        } else {
            QString element = joined({s.serialNumber, s.businessName, s.shopName, s.address, s.city, s.tin})
                              + validityText(timestampDate(s.certificateNotValidBefore),
                                             timestampDate(s.certificateNotValidAfter));
            if (s.appletVersion)
                element += QStringLiteral(", ") + txt("version").toLower() + QStringLiteral(": ")
                           + *s.appletVersion;
            showLine(QStringLiteral("secureElement"), QStringLiteral("secureElement"), element);
        }
        showLine(QStringLiteral("lpfrBlank2"), QString());
        if (s.serialNumber) {
            // The number comes live from WsUtils, the search button from the list in the internal
            // status. The two can differ, for example a 5 without a button when the list is empty.
            showLine(QStringLiteral("secureElementOutgoingPackages"), QStringLiteral("secureElementOutgoingPackages"),
                 QString::number(ws->taxCoreQueueSize()), true);
            outgoingSearch = s.outgoingPackages && !s.outgoingPackages->isEmpty();
        }
        if (s.failedPackages) {
            // Here number and button come from the same list: an empty list shows 0 without a
            // button, an absent one shows no line.
            showLine(QStringLiteral("secureElementFailedPackages"), QStringLiteral("secureElementFailedPackages"),
                 QString::number(s.failedPackages->size()), true);
            failedSearch = !s.failedPackages->isEmpty();
        }
        if (s.serialNumber)
            showLine(QStringLiteral("secureElementAmountSum"), QStringLiteral("secureElementAmountSum"),
                 getDoubleInPriceFormat(ws->amountSum()), true);
        if ((lpfrPin = pinNeeded())) {
            showLine(QStringLiteral("lpfrPinBefore"), QString());
            showLine(QStringLiteral("lpfrPinAfter"), QString());
        }
    }
    // Set outside the if, so that a card or button shown by an earlier run is also hidden again.
    m_lpfrCard->setVisible(lpfrCard);
    m_lpfrPin->setVisible(lpfrPin);
    m_outgoingSearch->setVisible(outgoingSearch);
    m_failedSearch->setVisible(failedSearch);

    const bool vpfrCard = m_settings && vpfr;
    bool vpfrPin = false;
    if (vpfrCard) {
        const Json &set = *m_settings;
        if (rec::find(set, "vpfrCertificateSerialNumber")) {
            const QString certificate =
                QStringList{jsonText(set, "vpfrCertificateSerialNumber"),
                            jsonText(set, "vpfrCertificateBusinessName"),
                            jsonText(set, "vpfrCertificateShopName"),
                            jsonText(set, "vpfrCertificateAddress"), jsonText(set, "vpfrCertificateCity")}
                    .join(QStringLiteral(", "))
                + validityText(certificateDate(set, "vpfrCertificateValidFrom"),
                               certificateDate(set, "vpfrCertificateValidTo"));
            showLine(QStringLiteral("certificate"), QStringLiteral("certificate"), certificate);
        } else {
            showLine(QStringLiteral("certificateNotAvailable"), txt("certificateNotAvailable"));
        }
        if ((vpfrPin = pinNeeded())) {
            showLine(QStringLiteral("vpfrPinBefore"), QString());
            showLine(QStringLiteral("vpfrPinAfter"), QString());
        }
    }
    m_vpfrCard->setVisible(vpfrCard);
    m_vpfrPin->setVisible(vpfrPin);

    showTitle(m_esirTitle, txt("esir"));
    const Json &deviceData = ds->deviceData();
    // Without a posId the whole card is hidden; its title stays.
    const bool esirCard = rec::find(deviceData, "posId") != nullptr;
    if (esirCard) {
        showLine(QStringLiteral("esirVersion"), QStringLiteral("esirVersion"), esirVersion(deviceData));
        const Json *branch = rec::find(deviceData, "branch");
        // Only a text counts as a branch: a number would otherwise be turned into text by jsonText
        // and pass for one.
        const std::optional<QString> branchText =
            branch && branch->is_string() ? std::optional<QString>(jsonText(deviceData, "branch"))
                                          : std::nullopt;
        showLine(QStringLiteral("esirRelease"), QStringLiteral("esirRelease"),
                 releaseText(branchText, ds->device()->versionCode()));
        if (rec::find(deviceData, "minAllowedVersion"))
            showLine(QStringLiteral("minAllowedVersion"), QStringLiteral("minAllowedVersion"),
                 jsonText(deviceData, "minAllowedVersion"));
        if (rec::find(deviceData, "minRecommendedVersion"))
            showLine(QStringLiteral("minRecommendedVersion"), QStringLiteral("minRecommendedVersion"),
                 jsonText(deviceData, "minRecommendedVersion"));
        showLine(QStringLiteral("esirNr"), QStringLiteral("esirNr"), ds->device()->esirNr().value_or(QString()));
        showLine(QStringLiteral("esirBlank"), QString());
        showLine(QStringLiteral("syncQueueSize"), QStringLiteral("syncQueueSize"), QString::number(ws->fisQueueSize()));
    }
    m_esirCard->setVisible(esirCard);

    showTitle(m_deviceTitle, txt("device"));
    // The device card is not hidden as a whole, since the screen line is filled on each run; the
    // other lines wait for the login data and m_device.
    if (ds->authData()) {
        showLine(QStringLiteral("deviceName"), QStringLiteral("deviceName"),
             ds->authData()->profile.deviceName.value_or(QString()));
        showLine(QStringLiteral("deviceModel"), QStringLiteral("deviceModel"),
             ds->authData()->profile.deviceModel.value_or(QString()));
    }
    if (m_device) {
        showLine(QStringLiteral("serialNumber"), QStringLiteral("serialNumber"), jsonText(*m_device, "serialNumber"));
        showLine(QStringLiteral("info"), QStringLiteral("info"), jsonText(*m_device, "info"));
    }
    const QWidget *win = window();
    const QSize size = win ? win->size() : QSize();
    const qreal ratio = win ? win->devicePixelRatioF() : 1.0;
    // The ratio is cut, not rounded: 1.5 on a window of 1280 by 800 gives "1280x800, DPR 1".
    showLine(QStringLiteral("screen"), QStringLiteral("screen"),
         QStringLiteral("%1x%2, DPR %3").arg(size.width()).arg(size.height()).arg(int(std::trunc(ratio))));

    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it->row->setVisible(m_shown.contains(it.key()));
}
