// The camera module (libesir_camera): the default camera through QtMultimedia, loaded by
// CameraFrameSource when it is first made.
#include "ui/widgets/primitives/camera_device.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

// Binds one camera, a capture session and a video sink together; frames and torch changes leave
// through the onFrame and onTorchChanged callbacks.
class MultimediaCamera : public CameraDevice
{
public:
    explicit MultimediaCamera(const QCameraDevice &device)
        : m_camera(std::make_unique<QCamera>(device))
    {
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(&m_sink);
        // Both callbacks are looked up at each signal, so they may be set after construction or
        // left empty. Invalid frames are dropped before the costly conversion to an image.
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this](const QVideoFrame &frame) {
            if (frame.isValid() && onFrame)
                onFrame(frame.toImage());
        });
        const auto torchChanged = [this] {
            if (onTorchChanged)
                onTorchChanged();
        };
        QObject::connect(m_camera.get(), &QCamera::torchModeChanged, m_camera.get(), torchChanged);
        // torch() also depends on whether the camera is active, so a start or stop has to be
        // reported as a torch change too.
        QObject::connect(m_camera.get(), &QCamera::activeChanged, m_camera.get(), torchChanged);
    }

    // The body runs before the members are destroyed, so signals raised by stop() still find the
    // session and the sink alive.
    ~MultimediaCamera() override { m_camera->stop(); }

    void start() override { m_camera->start(); }
    void stop() override { m_camera->stop(); }
    bool isActive() const override { return m_camera->isActive(); }

    FrameSource::Torch torch() const override
    {
        if (!m_camera->isActive() || !m_camera->isTorchModeSupported(QCamera::TorchOn))
            return FrameSource::Torch::Unavailable;
        switch (m_camera->torchMode()) {
        case QCamera::TorchOn:
            return FrameSource::Torch::On;
        case QCamera::TorchAuto:
            return FrameSource::Torch::Automatic;
        case QCamera::TorchOff:
            break;
        }
        return FrameSource::Torch::Off;
    }

    void toggleTorch() override
    {
        if (torch() == FrameSource::Torch::Unavailable)
            return;
        // Only TorchOn leads to off; a torch in automatic mode is switched on by the first toggle.
        m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff : QCamera::TorchOn);
    }

private:
    // The session and the sink go after the camera they refer to.
    QVideoSink m_sink;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
};

} // namespace

// C linkage keeps the symbol name unmangled, so a loader can find it by name. The result is null
// when there is no default camera; otherwise the caller owns the device, which has not been
// started yet.
extern "C" Q_DECL_EXPORT CameraDevice *esir_createCameraDevice()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    return device.isNull() ? nullptr : new MultimediaCamera(device);
}
