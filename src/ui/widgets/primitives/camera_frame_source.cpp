#include "ui/widgets/primitives/camera_frame_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

CameraFrameSource::CameraFrameSource(QObject *parent)
    : FrameSource(parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return;
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraFrameSource::onFrame);
    connect(m_camera, &QCamera::torchModeChanged, this, &FrameSource::torchChanged);
    connect(m_camera, &QCamera::activeChanged, this, &FrameSource::torchChanged);
}

CameraFrameSource::~CameraFrameSource()
{
    if (m_camera)
        m_camera->stop();
}

bool CameraFrameSource::isAvailable() const
{
    return m_camera != nullptr;
}

void CameraFrameSource::start()
{
    if (m_camera)
        m_camera->start();
}

void CameraFrameSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool CameraFrameSource::isRunning() const
{
    return m_camera && m_camera->isActive();
}

FrameSource::Torch CameraFrameSource::torch() const
{
    if (!m_camera || !m_camera->isActive() || !m_camera->isTorchModeSupported(QCamera::TorchOn))
        return Torch::Unavailable;
    switch (m_camera->torchMode()) {
    case QCamera::TorchOn:
        return Torch::On;
    case QCamera::TorchAuto:
        return Torch::Automatic;
    case QCamera::TorchOff:
        break;
    }
    return Torch::Off;
}

void CameraFrameSource::toggleTorch()
{
    if (torch() == Torch::Unavailable)
        return;
    m_camera->setTorchMode(m_camera->torchMode() == QCamera::TorchOn ? QCamera::TorchOff
                                                                      : QCamera::TorchOn);
}

void CameraFrameSource::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    // Only the newest frame is handed on: frames that come while one is being read replace
    // each other instead of piling up.
    m_latest = frame.toImage();
    if (m_scheduled || m_latest.isNull())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        const QImage image = std::exchange(m_latest, QImage());
        if (!image.isNull() && isRunning())
            Q_EMIT frameArrived(image);
    });
}
