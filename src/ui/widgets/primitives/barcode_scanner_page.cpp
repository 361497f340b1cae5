/*
 * Shows the camera's pictures and ends with one result: the text of a code, or a photo. Frames run
 * from the source through onFrame() to the viewfinder, then to the decoder or, on a photo page,
 * into m_latest for the shutter. A code read from a picked file joins the camera's path in
 * accept(). m_handled lets only the first result through, and closeRequested asks the opener to
 * remove the page. The callbacks run later from a timer that does not depend on the page.
 */
#include "ui/widgets/primitives/barcode_scanner_page.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/platform/file_picking.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/utils/barcode_decoding.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/camera_frame_source.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kActionIcon = 32;
// The text reaches the receiver this long after the page closed.
constexpr int kHandOverMs = 100;
// A picture of a code needs no more; a bigger file is refused before it is read.
constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;
// The marks' area reaches this far beyond the window on every side.
constexpr int kMarkOutset = 10;
// The outline is drawn this far inside the marks' area. Half of its stroke, 1.5, lies outside the
// line, so the corner clip does not shave it.
constexpr int kMarkInset = 3;
constexpr int kMarkStroke = 3;
constexpr int kMarkSquare = 60;
const QColor kShade(0, 0, 0, 115); // black at 45 %
} // namespace

ScannerViewfinder::ScannerViewfinder(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() has to fill every pixel itself; the
    // black fill does that, also before the first frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ScannerViewfinder::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void ScannerViewfinder::setMarked(bool marked)
{
    m_marked = marked;
    update();
}

QRect ScannerViewfinder::windowRect() const
{
    QRect window(QPoint(0, 0), kWindow);
    window.moveCenter(rect().center());
    return window;
}

void ScannerViewfinder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        // Scaled to cover the whole view, cut at the sides that stick out.
        const QSize covered = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        QRect target(QPoint(0, 0), covered);
        target.moveCenter(rect().center());
        p.drawImage(target, m_frame);
    }
    if (!m_marked)
        return;
    const QRect window = windowRect();
    // The 250 x 150 window grows to 270 x 170. This larger area stays clear of the shade, not just
    // windowRect().
    const QRect marks = window.adjusted(-kMarkOutset, -kMarkOutset, kMarkOutset, kMarkOutset);

    QPainterPath shade;
    shade.addRect(rect());
    QPainterPath clear;
    clear.addRect(marks);
    p.fillPath(shade.subtracted(clear), kShade);

    // One rounded rectangle, of which only the four corner squares are drawn.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    const QSize square(kMarkSquare, kMarkSquare);
    corners.addRect(QRect(marks.topLeft(), square));
    // QRect::right() is the last column inside, left + width - 1, hence the + 1: with left 0 and
    // width 270 the square starts at 210 and ends at 269.
    corners.addRect(QRect(QPoint(marks.right() - kMarkSquare + 1, marks.top()), square));
    corners.addRect(QRect(QPoint(marks.left(), marks.bottom() - kMarkSquare + 1), square));
    corners.addRect(QRect(QPoint(marks.right() - kMarkSquare + 1, marks.bottom() - kMarkSquare + 1),
                          square));
    // Set only after the shade is painted, since the clip would confine the shade to the corners
    // as well.
    p.setClipPath(corners);
    p.setPen(QPen(Qt::white, kMarkStroke));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(marks).adjusted(kMarkInset, kMarkInset, -kMarkInset, -kMarkInset), 1, 1);
}

BarcodeScannerPage::BarcodeScannerPage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("barcodeScannerPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // Whether given or created here, the source becomes a child of the page and is deleted with
    // it. The pointer in the options is cleared, so m_source, which turns null on deletion, is the
    // one to use.
    m_source = m_options.source ? m_options.source : new CameraFrameSource;
    m_source->setParent(this);
    m_options.source = nullptr;

    auto *bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, kit::primary(this));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(barPalette);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 4, 8, 4);
    barRow->setSpacing(0);
    m_title = new QLabel(m_options.title, bar);
    m_title->setObjectName(QStringLiteral("scannerTitle"));
    m_title->setFont(kit::font(this, 20, QFont::Medium));
    barRow->addWidget(m_title, 1);
    auto makeAction = [bar, barRow](const QString &name) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kActionIcon, kActionIcon));
        button->setMinimumSize(kit::kMinTouch + 4, kit::kMinTouch + 4);
        barRow->addWidget(button);
        return button;
    };
    m_torch = makeAction(QStringLiteral("scannerTorch"));
    m_close = makeAction(QStringLiteral("scannerClose"));
    m_close->setIcon(kit::icon(QStringLiteral("close"), Qt::white, kActionIcon));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);

    const bool photo = bool(m_options.onPhoto);
    // Asked once, at construction. Without a camera m_view stays null and no frame signal is
    // connected.
    if (m_source->isAvailable()) {
        m_view = new ScannerViewfinder(this);
        m_view->setObjectName(QStringLiteral("scannerView"));
        m_view->setMarked(!photo);
        column->addWidget(m_view, 1);
        connect(m_source, &FrameSource::frameArrived, this, &BarcodeScannerPage::onFrame);
        connect(m_source, &FrameSource::torchChanged, this, &BarcodeScannerPage::updateTorch);
        if (photo) {
            auto *shutter = new KitButton(QString(), this);
            shutter->setObjectName(QStringLiteral("scannerShutter"));
            shutter->setIconName(QStringLiteral("photo_camera"));
            shutter->setFixedSize(72, 72);
            column->addSpacing(12);
            column->addWidget(shutter, 0, Qt::AlignHCenter);
            column->addSpacing(12);
            connect(shutter, &QPushButton::clicked, this, &BarcodeScannerPage::takePhoto);
        }
    } else {
        auto *missing = new QWidget(this);
        auto *missingColumn = new QVBoxLayout(missing);
        missingColumn->addStretch(1);
        const QString name = photo ? QStringLiteral("photoNoCamera") : QStringLiteral("scannerNoCamera");
        auto *message = new QLabel(l10n::tr(name), missing);
        message->setObjectName(name);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        QPalette messagePalette = message->palette();
        messagePalette.setColor(QPalette::WindowText, Qt::white);
        message->setPalette(messagePalette);
        message->setFont(kit::font(this, 18));
        missingColumn->addWidget(message);
        if (!photo) {
            missingColumn->addSpacing(24);
            auto *pick = new KitButton(l10n::tr(QStringLiteral("scannerPickPicture")), missing);
            pick->setObjectName(QStringLiteral("scannerPickPicture"));
            pick->setIconName(QStringLiteral("image_search"));
            missingColumn->addWidget(pick, 0, Qt::AlignHCenter);
            // The coroutine runs on its own after the click; nobody waits for it, so it has to
            // check for itself whether the page still exists.
            connect(pick, &QPushButton::clicked, this,
                    [this] { async::startDetached(pickPicture(), QStringLiteral("scanner picture")); });
        }
        missingColumn->addStretch(2);
        column->addWidget(missing, 1);
    }

    // The icon is refreshed right away as well as on torchChanged, so it does not depend on the
    // source sending that signal.
    connect(m_torch, &QToolButton::clicked, this, [this] {
        m_source->toggleTorch();
        updateTorch();
    });
    connect(m_close, &QToolButton::clicked, this, [this] {
        m_source->stop();
        Q_EMIT closeRequested();
    });
    updateTorch();
}

// Stops the camera also when the page goes without a result or the close button. The source, a
// child, is deleted only after this body, but it may have been deleted earlier, hence the check.
BarcodeScannerPage::~BarcodeScannerPage()
{
    if (m_source)
        m_source->stop();
}

BarcodeScannerPage *BarcodeScannerPage::open(QWidget *context, Options options)
{
    auto *page = new BarcodeScannerPage(std::move(options));
    ModalLayer::Options layerOptions;
    layerOptions.placement = ModalLayer::Placement::Fill;
    layerOptions.escapeCloses = true;
    ModalLayer *layer = ModalLayer::open(context, page, layerOptions);
    QPointer<ModalLayer> guard(layer);
    // The page only asks to be closed; the layer does the removing. Code that constructs the page
    // directly has to answer closeRequested itself.
    connect(page, &BarcodeScannerPage::closeRequested, layer, [guard] {
        if (guard)
            guard->dismiss();
    });
    // Without the barcode module the camera still shows its pictures but reads no code.
    if (!page->m_options.onPhoto && !barcode::isAvailable())
        showToast(l10n::tr(QStringLiteral("barcodeReaderMissing")), {.context = context});
    return page;
}

// The camera starts when the page is shown, not when it is built. A page shown again neither
// starts a running source twice nor restarts one that already has its result.
void BarcodeScannerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_handled && m_source->isAvailable() && !m_source->isRunning())
        m_source->start();
}

// The frame goes to the view first, so the picture keeps moving whether or not a code is found.
// Decoding happens within this call, so its duration holds up the thread that delivers the frames.
void BarcodeScannerPage::onFrame(const QImage &frame)
{
    if (m_handled)
        return;
    if (m_view)
        m_view->setFrame(frame);
    if (m_options.onPhoto) {
        m_latest = frame;
        return;
    }
    const std::optional<QString> text = barcode::decode(frame, m_options.formats, false);
    if (text)
        accept(*text);
}

void BarcodeScannerPage::accept(const QString &text)
{
    if (m_handled)
        return;
    // Set before stop() and the signal, so that anything these set off that leads back here finds
    // the page already done.
    m_handled = true;
    m_source->stop();
    // A code without text closes the page and reports nothing.
    if (!text.isEmpty() && m_options.onScan) {
        // The application carries the hand-over: the page is gone by then.
        QTimer::singleShot(kHandOverMs, qApp, [onScan = m_options.onScan, text] { onScan(text); });
    }
    // Emitted last: a connected slot may remove the page, so no member may be touched afterwards.
    // The timer above holds its own copies of the callback and the text for the same reason.
    Q_EMIT closeRequested();
}

// Hands on the frame last kept by onFrame(), so the photo is the picture on screen when the
// shutter was pressed. As in accept(), the first call wins and the callback follows after the page
// has asked to close.
void BarcodeScannerPage::takePhoto()
{
    // Nothing shown yet: nothing to take.
    if (m_handled || m_latest.isNull())
        return;
    m_handled = true;
    m_source->stop();
    QTimer::singleShot(kHandOverMs, qApp, [onPhoto = m_options.onPhoto, photo = m_latest] { onPhoto(photo); });
    Q_EMIT closeRequested();
}

// A source without a torch looks like one that is off: grey icon, button still there. The torchOn
// property makes the state readable from outside the page.
void BarcodeScannerPage::updateTorch()
{
    const bool on = m_source->torch() == FrameSource::Torch::On;
    m_torch->setIcon(on ? kit::icon(QStringLiteral("flash_on"), QColor(0xFF, 0xEB, 0x3B), kActionIcon)
                        : kit::icon(QStringLiteral("flash_off"), QColor(0x9E, 0x9E, 0x9E), kActionIcon));
    m_torch->setProperty("torchOn", on);
}

QCoro::Task<> BarcodeScannerPage::pickPicture()
{
    // A second click while the file dialog is open does nothing.
    if (m_picking)
        co_return;
    const QPointer<BarcodeScannerPage> self(this);
    m_picking = true;
    const QString title = l10n::tr(QStringLiteral("scannerPictures"));
    QStringList filters{title + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")};
    const files::PickedFile picked = co_await files::pickFile(title, std::move(filters), kMaxPictureBytes);
    // The page may have been deleted while the dialog was open; no member may be read before this
    // check.
    if (!self)
        co_return;
    m_picking = false;
    // The camera may have no part here, but the page can be done by now; then, as after a
    // cancelled dialog, nothing is shown.
    if (m_handled || picked.status == files::PickStatus::Cancelled)
        co_return;
    std::optional<QString> text;
    // Any other status leaves the text unset and ends in the same message as a picture without a
    // code. The page stays open and another file can be picked.
    if (picked.status == files::PickStatus::Picked)
        text = barcode::decodeBytes(picked.bytes, m_options.formats);
    if (!text) {
        const QString message = barcode::isAvailable() ? QStringLiteral("scannerNoCodeInPicture")
                                                       : QStringLiteral("barcodeReaderMissing");
        showToast(l10n::tr(message), {.context = this});
        co_return;
    }
    accept(*text);
}
