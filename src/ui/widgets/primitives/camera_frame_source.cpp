/*
 * Passes calls on to a camera device created by a separately loaded module, and its frames back as
 * a signal. When there is no device, the calls do nothing and the torch counts as unavailable.
 */
#include "ui/widgets/primitives/camera_frame_source.h"

#include "ui/utils/module_loader.h"
#include "ui/widgets/primitives/camera_device.h"

#include <QTimer>

#include <utility>

CameraFrameSource::CameraFrameSource(QObject *parent)
    : FrameSource(parent)
{
    // Looked up once per process; a failed lookup is kept too, so later pages do not try again.
    static const auto create = modules::entry<CreateCameraDevice>(QStringLiteral("libesir_camera.so"), kCreateCameraDevice);
    m_camera.reset(create ? create() : nullptr);
    if (!m_camera)
        return;
    m_camera->onFrame = [this](const QImage &frame) { onFrame(frame); };
    m_camera->onTorchChanged = [this] { Q_EMIT torchChanged(); };
}

// Defined here because the unique_ptr needs the complete CameraDevice to delete it.
CameraFrameSource::~CameraFrameSource() = default;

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
    return m_camera ? m_camera->torch() : Torch::Unavailable;
}

void CameraFrameSource::toggleTorch()
{
    if (m_camera)
        m_camera->toggleTorch();
}

void CameraFrameSource::onFrame(const QImage &frame)
{
    // Only the newest frame is handed on: frames that come while one is being read replace
    // each other instead of piling up.
    m_latest = frame;
    if (m_scheduled || m_latest.isNull())
        return;
    m_scheduled = true;
    // Runs once control is back in the event loop: three frames arriving before that give one
    // signal, with the third. A frame still waiting when the camera stops is dropped.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        const QImage image = std::exchange(m_latest, QImage());
        if (!image.isNull() && isRunning())
            Q_EMIT frameArrived(image);
    });
}
