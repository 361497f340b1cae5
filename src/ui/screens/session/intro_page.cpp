#include "ui/screens/session/intro_page.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/terms_dialog.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kWide = 1020;
constexpr int kTopBand = 120;
constexpr int kBottomBand = 30;
// Failed GET device attempts after which the spinner says why it is still turning.
constexpr int kAttemptsBeforeWaitLine = 3;

Preferences *prefs()
{
    return DataService::instance()->prefs();
}

// The sign-in started again from this page; the flag keeps a second press from starting
// another one while it runs.
QCoro::Task<> signIn(QPointer<IntroPage> page, bool *running)
{
    co_await DataService::instance()->getAuthData(true);
    if (!page)
        co_return;
    *running = false;
    page->refresh();
}

// Read as the named format only: left to guess, Qt loads every image plugin installed
// (TIFF, WebP, MNG, ...) to ask each, which cost the first frame more than the decoding.
QPixmap readImage(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

int IntroPage::slideCountFrom(const QString &configured)
{
    bool ok = false;
    const int value = configured.trimmed().toInt(&ok, 10);
    return ok && value >= 0 ? value : 3;
}

QString IntroPage::slidePrefix()
{
    return EnvConfig::valueOr(QStringLiteral("INTRO_SLIDE_PREFIX"), QStringLiteral("i9100"));
}

int IntroPage::slideCount()
{
    return slideCountFrom(EnvConfig::valueOr(QStringLiteral("INTRO_SLIDE_COUNT"), QStringLiteral("3")));
}

IntroPage::IntroPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("introPage"));
    setFocusPolicy(Qt::StrongFocus);
    if (prefs())
        m_termsAccepted = pref::kTermsOfUseAccepted.value(*prefs());
    m_count = slideCount();
    // Decoded when first drawn (see scaledSlide()): the first frame waits for the shown slide
    // only. The page paints every pixel itself, so nothing is painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scaledSlides.resize(m_count);
    m_logo = readImage(QStringLiteral(":/assets/images/intro-logo.png"), "png");

    m_advance = new QTimer(this);
    m_advance->setInterval(4000);
    connect(m_advance, &QTimer::timeout, this, [this] { handleSlideChanged((m_slide + 1) % std::max(1, m_count)); });
    if (m_count > 1)
        m_advance->start();

    m_button = new KitButton(QString(), this);
    m_button->setObjectName(QStringLiteral("introLoginButton"));
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QPushButton::clicked, this, &IntroPage::login);
    m_spinner = new CircularProgress(28, m_button);
    m_spinner->setColor(Qt::white);

    m_errorCard = new QFrame(this);
    m_errorCard->setObjectName(QStringLiteral("introErrorCard"));
    m_errorCard->setAutoFillBackground(true);
    auto *cardLayout = new QHBoxLayout(m_errorCard);
    auto *icon = new QLabel(m_errorCard);
    icon->setPixmap(theme::iconPixmap(QStringLiteral("info"), theme::errorColor(), 32));
    cardLayout->addWidget(icon);
    m_errorLabel = new QLabel(m_errorCard);
    m_errorLabel->setObjectName(QStringLiteral("introErrorText"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_errorLabel, 1);

    m_waitLine = new QLabel(this);
    m_waitLine->setObjectName(QStringLiteral("introWaitLine"));
    m_waitLine->setWordWrap(true);
    m_waitLine->setAlignment(Qt::AlignCenter);
    m_waitLine->setAutoFillBackground(true);
    m_waitLine->hide();

    m_branch = new QLabel(this);
    m_serial = new QLabel(this);
    m_version = new QLabel(this);
    m_serial->setAlignment(Qt::AlignCenter);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_branch->setObjectName(QStringLiteral("introBranch"));
    m_serial->setObjectName(QStringLiteral("introSerial"));
    m_version->setObjectName(QStringLiteral("introVersion"));

    connect(DataService::instance(), &DataService::changed, this, &IntroPage::refresh);
    // The sign-in's attempts do not notify: the page follows the device state itself.
    connect(DataService::instance()->device(), &DeviceState::deviceChanged, this, &IntroPage::refresh);
    refresh();
}

void IntroPage::handleSlideChanged(int index)
{
    m_slide = index;
    update();
}

void IntroPage::refresh()
{
    const DataService *ds = DataService::instance();
    std::optional<QString> branch, serial;
    qint64 version = 1;
    try {
        branch = ds->device()->branch();
        serial = ds->device()->serialNumber();
        version = ds->device()->versionCode();
    } catch (const std::exception &) {
        // A device record of the wrong shape shows "-" rather than stopping the page.
    }
    m_branch->setText(branch.value_or(QStringLiteral("-")));
    m_serial->setText(serial.value_or(QStringLiteral("-")));
    m_version->setText(QString::number(version));

    m_button->setVisible(m_termsAccepted);
    const std::optional<bool> &registered = ds->device()->deviceRegistered();
    const bool failed = registered.has_value() && !*registered;
    if (ds->authData()) {
        m_button->setText(l10n::tr(QStringLiteral("login")));
        m_spinner->hide();
    } else if (failed && !m_signingIn) {
        m_button->setText(l10n::tr(QStringLiteral("repeat")));
        m_spinner->hide();
    } else {
        m_button->setText(QString());
        m_spinner->show();
    }
    const bool showError = failed && !m_signingIn;
    m_errorCard->setVisible(showError);
    // Hidden, the card needs no text: the first frame then looks up none.
    if (showError)
        m_errorLabel->setText(l10n::tr(ds->device()->deviceRegisteredError().value_or(QStringLiteral("deviceRegisteredErrorOther")),
                                       {{QStringLiteral("p"), serial.value_or(QStringLiteral("-"))}}));
    // Only the address: the key and the serial number stay off the screen.
    const int failedAttempts = ds->device()->failedDeviceAttempts();
    const bool waiting = !ds->authData() && !registered.has_value() && failedAttempts >= kAttemptsBeforeWaitLine;
    if (waiting)
        m_waitLine->setText(l10n::tr(QStringLiteral("deviceSignInRetrying"),
                                     {{QStringLiteral("p"), HttpUtils::baseUrl()},
                                      {QStringLiteral("n"), QString::number(failedAttempts)}}));
    m_waitLine->setVisible(waiting);
    placeChildren();
}

void IntroPage::placeChildren()
{
    const int w = width();
    const int h = height();
    const int maxWidth = std::max(0, w - 50);
    const int minWidth = w < kWide ? maxWidth : w / 3;
    const int buttonWidth = std::clamp(m_button->sizeHint().width(), minWidth, std::max(minWidth, maxWidth));
    m_button->setGeometry((w - buttonWidth) / 2, h - 35 - 50, buttonWidth, 50);
    m_spinner->move((m_button->width() - m_spinner->width()) / 2, (50 - m_spinner->height()) / 2);
    m_errorCard->setGeometry(20, h - 140 - 80, std::max(0, w - 40), 80);
    m_waitLine->setGeometry(20, h - 140 - 60, std::max(0, w - 40), 60);
    const int third = w / 3;
    m_branch->setGeometry(8, h - kBottomBand, third - 8, kBottomBand);
    m_serial->setGeometry(third, h - kBottomBand, third, kBottomBand);
    m_version->setGeometry(2 * third, h - kBottomBand, w - 2 * third - 8, kBottomBand);
}

void IntroPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void IntroPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus();
    if (!m_termsTimerStarted) {
        m_termsTimerStarted = true;
        QTimer::singleShot(500, this, [this] {
            if (!m_termsAccepted)
                showTermsOfUse();
        });
    }
}

// The slide as a slot of `size` shows it: scaled to cover the slot, its middle part.
// Decoded at that size and clip on first use, once per slot size (not on every paint); an
// unreadable slide stays null and is not read again for that size.
const QPixmap &IntroPage::scaledSlide(int index, const QSize &size)
{
    if (size != m_scaledSize) {
        m_scaledSize = size;
        m_scaledSlides.fill(std::nullopt);
    }
    std::optional<QPixmap> &scaled = m_scaledSlides[index];
    if (!scaled) {
        const QString path = QStringLiteral(":/assets/images/%1-%2.jpg").arg(slidePrefix()).arg(index + 1);
        QImageReader reader(path, "jpg");
        reader.setAutoDetectImageFormat(false);
        reader.setQuality(100); // smooth scaling
        const QSize full = reader.size();
        if (full.isValid() && !size.isEmpty()) {
            const QSize covering = full.scaled(size, Qt::KeepAspectRatioByExpanding);
            const QRect shown((covering.width() - size.width()) / 2, (covering.height() - size.height()) / 2,
                              size.width(), size.height());
            if (covering == full) {
                reader.setClipRect(shown);
            } else {
                reader.setScaledSize(covering);
                reader.setScaledClipRect(shown);
            }
        }
        scaled = QPixmap::fromImage(reader.read());
    }
    return *scaled;
}

QPixmap IntroPage::slidePreview(int index, const QSize &size) const
{
    // A slide ships with a copy at a quarter of its size for this, a PNG (read by QtGui
    // itself: the JPEG plugin and its library are not loaded before the first frame);
    // without one the slide itself is decoded at a quarter.
    const QString base = QStringLiteral(":/assets/images/%1-%2").arg(slidePrefix()).arg(index + 1);
    const QString small = base + QStringLiteral(".preview.png");
    const bool hasPreview = QFile::exists(small);
    QImageReader reader(hasPreview ? small : base + QStringLiteral(".jpg"), hasPreview ? "png" : "jpg");
    reader.setAutoDetectImageFormat(false);
    const QSize full = reader.size();
    if (!full.isValid() || size.isEmpty())
        return {};
    const QSize shownSmall(std::max(1, size.width() / 4), std::max(1, size.height() / 4));
    const QSize covering = full.scaled(shownSmall, Qt::KeepAspectRatioByExpanding);
    if (covering != full)
        reader.setScaledSize(covering);
    reader.setScaledClipRect(QRect((covering.width() - shownSmall.width()) / 2,
                                   (covering.height() - shownSmall.height()) / 2, shownSmall.width(),
                                   shownSmall.height()));
    return QPixmap::fromImage(reader.read());
}

void IntroPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int w = width();
    const int h = height();
    // Slides not yet decoded are left out of the first frame and follow right after it.
    bool deferred = false;
    auto drawSlide = [&](int index, const QRect &slot, bool now) {
        if (m_count <= 0)
            return;
        index = ((index % m_count) + m_count) % m_count;
        if (!now && !m_firstFrameDrawn) {
            deferred = true;
            return;
        }
        if (!m_firstFrameDrawn) {
            // The first frame shows the slide decoded at a quarter of its size (the JPEG
            // decoder then does a fraction of the work), drawn over the slot; the slide at
            // full quality follows in the next frame.
            const QPixmap preview = slidePreview(index, slot.size());
            if (!preview.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawPixmap(slot, preview);
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                deferred = true;
            }
            return;
        }
        const QPixmap &scaled = scaledSlide(index, slot.size());
        if (!scaled.isNull())
            p.drawPixmap(slot.topLeft(), scaled);
    };
    if (w >= kWide && m_count > 0) {
        const int half = w / 2;
        drawSlide(m_slide - 1, QRect(-half / 2, 0, half, h), false);
        drawSlide(m_slide, QRect(half / 2, 0, half, h), true);
        drawSlide(m_slide + 1, QRect(half / 2 + half, 0, half, h), false);
    } else {
        drawSlide(m_slide, rect(), true);
    }
    if (!m_firstFrameDrawn) {
        m_firstFrameDrawn = true;
        if (deferred)
            QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
    }
    p.fillRect(QRect(0, 0, w, kTopBand), QColor(0, 0, 0, 110));
    if (!m_logo.isNull()) {
        if (m_scaledLogo.isNull())
            m_scaledLogo = m_logo.scaledToHeight(80, Qt::SmoothTransformation);
        p.drawPixmap((w - m_scaledLogo.width()) / 2, (kTopBand - 80) / 2, m_scaledLogo);
    }
    p.fillRect(QRect(0, h - kBottomBand, w, kBottomBand), QColor(255, 255, 255, 150));

    // Slide indicators above the button.
    p.setRenderHint(QPainter::Antialiasing);
    const int rowWidth = m_count * 12;
    int x = (w - rowWidth) / 2 + 2;
    const int y = h - 35 - 50 - 10 - 8 - (m_termsAccepted ? 0 : -50);
    for (int i = 0; i < m_count; ++i, x += 12) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(i == m_slide ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRect(x, y, 8, 8));
    }
}

void IntroPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        login();
        return;
    }
    QWidget::keyPressEvent(event);
}

void IntroPage::showTermsOfUse()
{
    if (m_termsDialog)
        return;
    QWidget *host = Navigator::root() ? Navigator::root()->window() : window();
    auto *dialog = new TermsDialog;
    connect(dialog, &TermsDialog::acceptRequested, this, &IntroPage::acceptTerms);
    m_termsDialog = dialog;
    async::startDetached(kit::openDialog(host, dialog), "intro: terms of use");
}

namespace {

Json syncReceiptsOn()
{
    Json settings = Json::object();
    settings[mw_settings::kSyncReceipts.name()] = true;
    return settings;
}

QCoro::Task<> sendAcceptance(QPointer<IntroPage> page, QPointer<QDialog> dialog, bool *accepting,
                             bool *accepted)
{
    PosMwUtils::OrError<bool> reply = co_await PosMwUtils::setSettingsFromMap(syncReceiptsOn());
    if (!page)
        co_return;
    *accepting = false;
    if (std::holds_alternative<ErrorResponse>(reply)) {
        if (dialog) {
            QCoro::Task<> alert = showMyDialog(dialog, l10n::tr(QStringLiteral("setSyncReceiptsError")),
                                               l10n::tr(QStringLiteral("error")));
            co_await std::move(alert);
        }
        co_return;
    }
    Preferences *p = DataService::instance()->prefs();
    if (!p || !pref::kTermsOfUseAccepted.set(*p, true)) {
        // The middleware has taken it, so this run goes on; the next start asks again.
        if (dialog) {
            QCoro::Task<> alert = showMyDialog(dialog, l10n::tr(QStringLiteral("preferenceNotSaved")),
                                               l10n::tr(QStringLiteral("error")));
            co_await std::move(alert);
        }
        if (!page)
            co_return;
    }
    if (dialog)
        dialog->accept();
    *accepted = true;
    page->update();
    DataService::instance()->notifyListeners();
}

} // namespace

void IntroPage::acceptTerms()
{
    // One request at a time, however often the button is pressed.
    if (m_accepting)
        return;
    m_accepting = true;
    async::startDetached(sendAcceptance(this, m_termsDialog, &m_accepting, &m_termsAccepted),
                         "intro: accept the terms of use");
}

void IntroPage::login()
{
    if (!m_termsAccepted)
        return;
    if (!DataService::instance()->authData()) {
        if (m_signingIn)
            return;
        m_signingIn = true;
        refresh();
        async::startDetached(signIn(this, &m_signingIn), "intro: device sign-in");
        return;
    }
    const bool autologin = prefs() && pref::kPrefAutologinEnabled.isOn(*prefs());
    if (Navigator *nav = Navigator::root(); nav && nav->top() == this)
        nav->pushReplacementNamed(autologin ? QStringLiteral("loading") : QStringLiteral("login"));
}
