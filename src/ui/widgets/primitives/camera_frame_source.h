// The default camera as a frame source: QCamera into a capture session whose video sink
// hands each frame on as an image.
#pragma once

#include "ui/widgets/primitives/frame_source.h"

#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

class CameraFrameSource : public FrameSource
{
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;

    bool isAvailable() const override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    Torch torch() const override;
    void toggleTorch() override;

private:
    void onFrame(const QVideoFrame &frame);

    QCamera *m_camera = nullptr; // none without a camera
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_latest;
    bool m_scheduled = false;
};
