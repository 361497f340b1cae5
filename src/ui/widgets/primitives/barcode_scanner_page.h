// The full-window page that reads one barcode or QR code with the camera and hands its text
// to whoever opened it. The first code read stops the camera and closes the page; the text
// follows 100 ms later, so a dialog the receiver opens stands over the screen below. Without
// a camera the page says so and reads a picture file instead.
//
// As a photo page (onPhoto given) it decodes nothing: its shutter hands on the picture shown,
// the same way; without a camera it only says so.
#pragma once

#include "ui/widgets/primitives/frame_source.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <ZXing/BarcodeFormat.h>

#include <qcoro/qcorotask.h>

#include <functional>

class KitButton;
class QLabel;
class QToolButton;

// The scan window in the middle of the picture: clear of the darkening, with L-shaped marks
// at its corners.
class ScannerViewfinder : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kWindow{250, 150};

    explicit ScannerViewfinder(QWidget *parent = nullptr);

    void setFrame(const QImage &frame);
    // A photo needs no scan window: the whole picture, undarkened.
    void setMarked(bool marked);
    // The clear window, in the viewfinder's coordinates.
    QRect windowRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
    bool m_marked = true;
};

class BarcodeScannerPage : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<void(QString)> onScan;
        QString title;
        // barcode::productFormats() or barcode::allFormats() (empty: every format).
        ZXing::BarcodeFormats formats;
        // The page takes it over; none: the default camera.
        FrameSource *source = nullptr;
        // Given: a photo page; the shutter hands on the frame shown.
        std::function<void(QImage)> onPhoto;
    };

    // Children by name: "scannerTitle", "scannerTorch", "scannerClose", "scannerView",
    // "scannerNoCamera", "scannerPickPicture"; a photo page has "scannerShutter" and,
    // without a camera, "photoNoCamera".
    explicit BarcodeScannerPage(Options options, QWidget *parent = nullptr);
    ~BarcodeScannerPage() override;

    // Opens the page over the whole window of the context; it closes itself.
    static BarcodeScannerPage *open(QWidget *context, Options options);

    FrameSource *source() const { return m_source; }
    bool isHandled() const { return m_handled; }

Q_SIGNALS:
    // The page is done (a code was read or the user closed it); its opener removes it.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onFrame(const QImage &frame);
    void accept(const QString &text);
    void takePhoto();
    void updateTorch();
    QCoro::Task<> pickPicture();

    Options m_options;
    QPointer<FrameSource> m_source;
    QLabel *m_title;
    QToolButton *m_torch;
    QToolButton *m_close;
    ScannerViewfinder *m_view = nullptr;
    QImage m_latest;
    bool m_picking = false;
    bool m_handled = false;
};
